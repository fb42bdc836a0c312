// Threads that log for the first time together agree on one file and every
// record arrives whole.
#include <thread>
#include <vector>

#include "devhub/support/debug_log.h"
#include "devhub/support/tests/debug_log/log_folder_fixture.h"
#include "platform/sync/synch.h"

namespace {

constexpr int kThreads = 8;
constexpr int kRecordsPerThread = 50;
constexpr DWORD kWatchdogMs = 10000;

using DebugLogThreadsTest = LogFolderTest;

TEST_F(DebugLogThreadsTest, ConcurrentFirstCallsWriteCompleteRecords) {
    SetDiagPath(m_logDir + "/debug.log");
    HANDLE hGo = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([hGo] {
            WaitForSingleObject(hGo, kWatchdogMs);
            for (int i = 0; i < kRecordsPerThread; ++i) DH_LOG(u"CDeviceManager::Initialize() - concurrent");
        });
    SetEvent(hGo);
    for (std::thread& thread : threads) thread.join();
    CloseHandle(hGo);

    ASSERT_EQ(FilesUnderRoot().size(), 1u);  // every thread chose the same file
    const std::string text = ReadFile(m_logDir + "/debug.log");
    const std::string record = "CDeviceManager::Initialize() - concurrent\r\r\n";
    size_t count = 0;
    for (size_t at = text.find(record); at != std::string::npos; at = text.find(record, at + 1)) ++count;
    EXPECT_EQ(count, static_cast<size_t>(kThreads * kRecordsPerThread));
    // Every record is message, file, line: three lines each.
    size_t lines = 0;
    for (char c : text) lines += c == '\n';
    EXPECT_EQ(lines, 3u * kThreads * kRecordsPerThread);
}

}  // namespace
