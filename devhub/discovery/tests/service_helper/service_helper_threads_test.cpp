// Rebuilds that cannot read the explorer keep the previous image, and the
// ID collection asks again when the list grows between its two questions.
#include <gtest/gtest.h>

#include <thread>

#include "devhub/discovery/device_id_collector.h"
#include "devhub/discovery/rk_service_helper.h"
#include "devhub/discovery/tests/service_helper/image_reader.h"
#include "devhub/discovery/tests/support/dev_explorer_test_peer.h"
#include "devhub/discovery/tests/support/log_capture.h"
#include "devhub/discovery/tests/support/sim_world.h"
#include "platform/sync/synch.h"

using namespace testing_support;

namespace {

// Caps every cross-thread wait, so a stuck thread fails the test instead of hanging it.
constexpr DWORD kWatchdogMs = 10000;

// Counts published changes only, ignoring the image.
class CountingCore : public IRKSericeHelperCallback {
public:
    HRESULT Reserved0() override { return S_OK; }
    HRESULT Reserved1() override { return S_OK; }
    HRESULT OnSharedMemoryChanged(void*, BOOL) override {
        ++nChanges;
        return S_OK;
    }
    int nChanges = 0;
};

// The test takes the first image, then shortens the explorer's lock timeout to 50 ms. A second
// thread holds the explorer's mutex while a rebuild runs, so the rebuild's list query fails. The
// helper must then keep the old image and make no callback.
TEST(ServiceHelperThreadsTest, FailedSizeQueryKeepsThePreviousImageAndTellsNobody) {
    LogCapture log;
    CountingCore core;
    LoadWorld("device webcam\n");
    auto* helper = new CRKServiceHelper;
    ASSERT_EQ(helper->Initialize(&core, FALSE), S_OK);
    void* pBefore = nullptr;
    helper->GetSharedMemory(&pBefore);
    helper->ReleaseSharedMemory(pBefore);

    CDevExplorerTestPeer::SetLockTimeout(helper->Explorer(), 50);
    HANDLE hHeld = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE hRelease = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread holder([&] {
        // The holder waits as long as needed to take the lock. The main thread waits on hHeld, so
        // the rebuild cannot start before the lock is held.
        WaitForSingleObject(CDevExplorerTestPeer::Lock(helper->Explorer()), INFINITE);
        SetEvent(hHeld);
        WaitForSingleObject(hRelease, kWatchdogMs);
        ReleaseMutex(CDevExplorerTestPeer::Lock(helper->Explorer()));
    });
    ASSERT_EQ(WaitForSingleObject(hHeld, kWatchdogMs), WAIT_OBJECT_0);
    // Runs while the holder owns the mutex, so the 50 ms timeout makes EnumerateLUIDs fail.
    helper->OnDeviceListChanged(FALSE);
    SetEvent(hRelease);
    holder.join();

    void* pAfter = nullptr;
    helper->GetSharedMemory(&pAfter);
    // The same pointer comes back, still holding the single webcam record, which shows the rebuild
    // was dropped.
    EXPECT_EQ(pAfter, pBefore);
    EXPECT_EQ(ImageIds(pAfter).size(), 1u);
    helper->ReleaseSharedMemory(pAfter);
    EXPECT_EQ(core.nChanges, 0);
    EXPECT_TRUE(log.Contains("CRKServiceHelper::PopulateDeviceList() - failed to EnumerateLUIDs(RKDM_DEV_TYPE_ALL)"));
    helper->Release();
    CloseHandle(hHeld);
    CloseHandle(hRelease);
}

// A list query whose answers follow a script: each step gives the number of
// devices present at that moment.
struct ScriptedQuery {
    std::vector<DWORD> present;
    size_t step = 0;
    // Imitates the EnumerateLUIDs contract. If the scripted count exceeds the capacity, it answers
    // 122 with the needed count and clears the count. Otherwise it writes IDs n down to 1, newest
    // first. step stops at the last entry, so the script then repeats that value.
    HRESULT operator()(DWORD* pdwCount, LONG* plIds, DWORD* pdwNeeded) {
        const DWORD n = present[std::min(step++, present.size() - 1)];
        if (n > *pdwCount) {
            *pdwNeeded = n;
            *pdwCount = 0;
            return 122;
        }
        for (DWORD i = 0; i < n; ++i) plIds[i] = static_cast<LONG>(n - i);
        *pdwNeeded = *pdwCount = n;
        return S_OK;
    }
};

// The first answer is 2 and every later one is 3. The list "grew" between a sizing question and a
// filling question, so the only acceptable result is the complete 3, 2, 1.
TEST(DeviceIdCollectorTest, AsksAgainWhenTheListGrewBetweenTheQuestions) {
    ScriptedQuery query{{2, 3, 3, 3}};
    std::vector<LONG> ids;
    // std::ref keeps a single ScriptedQuery, so step advances across every call the collector
    // makes.
    EXPECT_EQ(CollectDeviceIds(std::ref(query), &ids), S_OK);
    EXPECT_EQ(ids, (std::vector<LONG>{3, 2, 1}));
}

// ids starts holding 7 to show an empty list clears it. An outright E_FAIL from the query is
// passed through. A list that grows on every question ends in E_FAIL, so the collector gives up
// before the script settles at 10.
TEST(DeviceIdCollectorTest, EmptyListAndFailures) {
    std::vector<LONG> ids{7};
    ScriptedQuery empty{{0}};
    EXPECT_EQ(CollectDeviceIds(std::ref(empty), &ids), S_OK);
    EXPECT_TRUE(ids.empty());

    EXPECT_EQ(CollectDeviceIds([](DWORD*, LONG*, DWORD*) { return E_FAIL; }, &ids), E_FAIL);
    ScriptedQuery growing{{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}};
    EXPECT_EQ(CollectDeviceIds(std::ref(growing), &ids), E_FAIL);
}

}  // namespace
