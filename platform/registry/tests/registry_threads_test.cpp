// Registry calls from many threads at once: nothing is lost or torn, and
// handles stay unique.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <latch>
#include <mutex>
#include <set>
#include <thread>

#include "platform/registry/tests/registry_fixture.h"
#include "testing/watchdog.h"

namespace {

// Each round opens three keys, so the handle check expects 3 * 8 * 200 = 4800 distinct handles.
// Each thread's last value is round 199.
constexpr int kThreads = 8;
constexpr int kRounds = 200;

using RegistryThreads = RegistryTest;

// Each thread writes its own key and its own values in a shared key, and
// churns a key that all of them create and delete.
void writer(HKEY root, int id, std::latch& start, std::set<HKEY>& handles, std::mutex& handles_lock) {
    // Every thread blocks here until all eight have arrived, so their registry calls start
    // together and overlap.
    start.arrive_and_wait();
    const wstring16 own = u"Thread" + to_wide(std::to_string(id));
    for (int round = 0; round < kRounds; ++round) {
        HKEY key = nullptr;
        HKEY shared = nullptr;
        RegCreateKeyExW(root, own.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        RegCreateKeyExW(root, u"Shared", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &shared, nullptr);
        const DWORD value = static_cast<DWORD>(round);
        const wstring16 name = u"Round" + to_wide(std::to_string(round));
        RegSetValueExW(key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        // Each thread writes a value named after itself in Shared, so concurrent writes to one key
        // must not overwrite each other's values.
        RegSetValueExW(shared, own.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        HKEY churn = nullptr;
        RegCreateKeyExW(root, u"Churn\\Leaf", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &churn, nullptr);
        // Results are not checked here, since another thread may delete Churn between this create
        // and this delete, or create it again afterwards.
        RegDeleteTreeW(root, u"Churn");
        {
            std::lock_guard<std::mutex> lock(handles_lock);
            // Handles are recorded under the lock while still open. Because handles are never
            // reused, any repeat across threads or rounds shows up as a set smaller than expected.
            handles.insert({key, shared, churn});
        }
        RegCloseKey(churn);
        RegCloseKey(shared);
        RegCloseKey(key);
    }
}

TEST_F(RegistryThreads, ConcurrentWritersLoseNothing) {
    Watchdog watchdog(std::chrono::seconds(60));
    std::latch start(kThreads);
    std::set<HKEY> handles;
    std::mutex handles_lock;
    std::vector<std::thread> threads;
    for (int id = 0; id < kThreads; ++id)
        threads.emplace_back(writer, m_root, id, std::ref(start), std::ref(handles), std::ref(handles_lock));
    for (auto& t : threads) t.join();

    EXPECT_EQ(handles.size(), static_cast<size_t>(3 * kThreads * kRounds)) << "a handle was handed out twice";
    HKEY shared = nullptr;
    ASSERT_EQ(RegOpenKeyExW(m_root, u"Shared", 0, KEY_READ, &shared), ERROR_SUCCESS);
    for (int id = 0; id < kThreads; ++id) {
        const wstring16 own = u"Thread" + to_wide(std::to_string(id));
        // The expected bytes put 199 in the low byte first, matching how the writer's DWORD was
        // stored.
        EXPECT_EQ(read(shared, own.c_str()), (std::vector<BYTE>{kRounds - 1, 0, 0, 0})) << id;
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(m_root, own.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
        DWORD values = 0;
        WCHAR name[32];
        DWORD count = 32;
        // Values are counted by enumerating until a call fails. Each thread wrote 200 distinct
        // names, so a total of 200 means no write was lost. The count is reset because a
        // successful call overwrites it.
        while (RegEnumValueW(key, values, name, &count, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
            ++values;
            count = 32;
        }
        EXPECT_EQ(values, static_cast<DWORD>(kRounds)) << id;
        RegCloseKey(key);
    }
    RegCloseKey(shared);
}

}  // namespace
