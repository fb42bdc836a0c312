// The debug log: which file it writes, what a record looks like, and that a
// link or foreign file planted where the log goes is never written through.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <ostream>
#include <string>

#include "devhub/support/debug_log.h"
#include "devhub/support/tests/debug_log/log_folder_fixture.h"
#include "platform/registry/registry.h"
#include "testing/watchdog.h"

namespace {

constexpr const char* kTempLog = "temp/ZemDebugOut.txt";  // below m_root
constexpr const char* kRecord = "placed\r\r\nwhere.cpp\r\r\nLine: 1\r\r\n";

void LogOneRecord() { LogDebugMessage(u"placed", "where.cpp", 1); }

using DebugLogTest = LogFolderTest;

TEST_F(DebugLogTest, RecordsAreThreeLinesInTextModeInCallOrder) {
    SetDiagPath(m_logDir + "/debug.log");
    LogDebugMessage(u"Refresh: Failed to get mutex! Exiting...\n", "dev_explorer.cpp", 12);
    LogDebugMessage(u"CDeviceManager::Initialize() - !lDeviceTypes", "device_manager.cpp", 345);
    EXPECT_EQ(ReadFile(m_logDir + "/debug.log"),
              "Refresh: Failed to get mutex! Exiting...\r\n\r\r\n"
              "dev_explorer.cpp\r\r\n"
              "Line: 12\r\r\n"
              "CDeviceManager::Initialize() - !lDeviceTypes\r\r\n"
              "device_manager.cpp\r\r\n"
              "Line: 345\r\r\n");
}

TEST_F(DebugLogTest, ValueIsAppendedAfterASecondColon) {
    SetDiagPath(m_logDir + "/debug.log");
    LogDebugMessageValue(u"CDeviceInfoMap::GetPnPId() - failed  m_DeviceInfoMap.Lookup - device ID: ", 7, "map.cpp", 3);
    EXPECT_EQ(ReadFile(m_logDir + "/debug.log").substr(0, 76),
              "CDeviceInfoMap::GetPnPId() - failed  m_DeviceInfoMap.Lookup - device ID: : 7");
}

TEST_F(DebugLogTest, CreatedFileIsPrivateToItsOwner) {
    SetDiagPath(m_logDir + "/debug.log");
    DH_LOG(u"x");
    struct stat info {};
    ASSERT_EQ(stat((m_logDir + "/debug.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// Where a record goes for each kind of "DiagPath". Values are relative to the
// working folder (m_root), so a drive-style value such as C:\x is simply a
// file name there.
struct PlacementCase {
    const char* name;
    std::string value;
    DWORD dwType;       // REG_NONE: no value at all
    bool bTerminated;
    std::string file;   // below m_root; empty: the record is lost

    friend void PrintTo(const PlacementCase& c, std::ostream* os) { *os << c.name; }
};

class LogPlacementTest : public LogFolderTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(LogPlacementTest, RecordLandsInExactlyOneFileOrNowhere) {
    const PlacementCase& c = GetParam();
    if (c.dwType != REG_NONE) SetDiagPath(c.value, c.dwType, c.bTerminated);
    LogOneRecord();
    std::map<std::string, std::string> expected;
    if (!c.file.empty()) expected[c.file] = kRecord;
    EXPECT_EQ(FilesUnderRoot(), expected);
}

const std::string kLongestPath = "diag/" + std::string(254, 'l');  // 259 characters

INSTANTIATE_TEST_SUITE_P(
    Values, LogPlacementTest,
    ::testing::Values(
        PlacementCase{"NoValue", "", REG_NONE, true, kTempLog},
        PlacementCase{"FullPathIsTheFile", "diag/mine.log", REG_SZ, true, "diag/mine.log"},
        PlacementCase{"FourCharactersAreUsed", "C:\\x", REG_SZ, true, "C:\\x"},
        PlacementCase{"ThreeCharactersAreIgnored", "C:\\", REG_SZ, true, kTempLog},
        PlacementCase{"Empty", "", REG_SZ, true, kTempLog},
        PlacementCase{"LongestReadable", kLongestPath, REG_SZ, true, kLongestPath},
        PlacementCase{"TooLongIsUnreadable", kLongestPath + "l", REG_SZ, true, kTempLog},
        PlacementCase{"UnterminatedIsUnreadable", "diag/mine.log", REG_SZ, false, kTempLog},
        PlacementCase{"ExpandableStringIsNotExpanded", "diag/%TEMP%.log", REG_EXPAND_SZ, true, "diag/%TEMP%.log"},
        PlacementCase{"NumberIsIgnored", "", REG_DWORD, true, kTempLog},
        PlacementCase{"MultiStringIsIgnored", "diag/mine.log", REG_MULTI_SZ, true, kTempLog},
        PlacementCase{"ExistingFolderLosesTheRecord", "diag", REG_SZ, true, ""},
        PlacementCase{"MissingFolderLosesTheRecord", "absent/mine.log", REG_SZ, true, ""}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

// The temporary folder is used up to 244 characters (with its trailing '/'),
// which leaves room for the file name within the path limit; a longer one
// leaves the log without a file.
struct TemporaryFolderCase {
    const char* name;
    size_t folderChars;
    bool bWritten;

    friend void PrintTo(const TemporaryFolderCase& c, std::ostream* os) { *os << c.name; }
};

class TemporaryFolderLimitTest : public LogFolderTest,
                                 public ::testing::WithParamInterface<TemporaryFolderCase> {};

TEST_P(TemporaryFolderLimitTest, LongFolderLeavesTheLogWithoutAFile) {
    // m_root + "/" + name + "/" is the folder the platform reports.
    const std::string name(GetParam().folderChars - m_root.size() - 2, 't');
    ASSERT_EQ(mkdir((m_root + "/" + name).c_str(), 0700), 0);
    setenv("TMPDIR", (m_root + "/" + name).c_str(), 1);
    LogOneRecord();
    std::map<std::string, std::string> expected;
    if (GetParam().bWritten) expected[name + "/ZemDebugOut.txt"] = kRecord;
    EXPECT_EQ(FilesUnderRoot(), expected);
}

INSTANTIATE_TEST_SUITE_P(Values, TemporaryFolderLimitTest,
                         ::testing::Values(TemporaryFolderCase{"Longest", 244, true},
                                           TemporaryFolderCase{"OneTooLong", 245, false}),
                         [](const ::testing::TestParamInfo<TemporaryFolderCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(DebugLogTest, FileIsChosenOnceAndNeverReRead) {
    LogDebugMessage(u"first", "where.cpp", 1);
    SetDiagPath("diag/late.log");
    setenv("TMPDIR", m_logDir.c_str(), 1);
    LogDebugMessage(u"second", "where.cpp", 2);
    const std::map<std::string, std::string> expected{
        {kTempLog, "first\r\r\nwhere.cpp\r\r\nLine: 1\r\r\nsecond\r\r\nwhere.cpp\r\r\nLine: 2\r\r\n"}};
    EXPECT_EQ(FilesUnderRoot(), expected);
}

TEST_F(DebugLogTest, PlantedSymbolicLinkIsNotFollowed) {
    const std::string target = m_root + "/target";
    ASSERT_EQ(symlink(target.c_str(), (m_root + "/" + kTempLog).c_str()), 0);
    DH_LOG(u"must not reach the target");
    EXPECT_EQ(access(target.c_str(), F_OK), -1);
}

TEST_F(DebugLogTest, PlantedHardLinkIsNotWrittenThrough) {
    const std::string target = m_root + "/target";
    { std::FILE* f = std::fopen(target.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    ASSERT_EQ(link(target.c_str(), (m_root + "/" + kTempLog).c_str()), 0);
    DH_LOG(u"must not reach the target");
    EXPECT_EQ(ReadFile(target), "");
}

// Anyone can create a named pipe in the temporary folder under the log's
// name. Opening it for writing would wait for a reader forever, on whatever
// thread logs; instead the record is lost, whether or not a reader is there.
TEST_F(DebugLogTest, PlantedNamedPipeNeitherHoldsTheCallerNorGetsTheRecord) {
    const std::string pipe = m_root + "/" + kTempLog;
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const bool bReaderWaiting : {false, true}) {
        const int reader = bReaderWaiting ? open(pipe.c_str(), O_RDONLY | O_NONBLOCK) : -1;
        {
            Watchdog watchdog(std::chrono::seconds(10), "logging into a named pipe");
            DH_LOG(u"must not reach the pipe");
        }
        if (reader >= 0) {
            char byte = 0;
            EXPECT_LE(read(reader, &byte, 1), 0) << "reader waiting: " << bReaderWaiting;
            close(reader);
        }
    }
    EXPECT_TRUE(FilesUnderRoot().empty());
}

}  // namespace
