// The debug log: where its file lies, what a record looks like, and that a
// link or foreign file planted where the log goes is never written through.
#include <sys/stat.h>
#include <unistd.h>

#include "devhub/core/debug_log.h"
#include "devhub/core/tests/debug_log/log_folder_fixture.h"
#include "platform/registry/registry.h"

namespace {

// The leading slash lets the name be appended directly to a folder path.
constexpr const char* kFileName = "/ZemDebugOut.txt";

using DebugLogTest = LogFolderTest;

TEST_F(DebugLogTest, RecordsAreThreeLinesInTextModeInCallOrder) {
    SetDiagPath(m_logDir);
    // Records are written in text mode, so each "\n" becomes "\r\n". A message that ends in "\n"
    // therefore becomes "\r\n" followed by the record's own line end, which turns into "\r\r\n".
    LogDebugMessage(u"Refresh: Failed to get mutex! Exiting...\n", "dev_explorer.cpp", 12);
    LogDebugMessage(u"CDeviceManager::Initialize() - !lDeviceTypes", "device_manager.cpp", 345);
    EXPECT_EQ(ReadFile(m_logDir + kFileName),
              "Refresh: Failed to get mutex! Exiting...\r\n\r\r\n"
              "dev_explorer.cpp\r\r\n"
              "Line: 12\r\r\n"
              "CDeviceManager::Initialize() - !lDeviceTypes\r\r\n"
              "device_manager.cpp\r\r\n"
              "Line: 345\r\r\n");
}

TEST_F(DebugLogTest, ValueIsAppendedAfterASecondColon) {
    SetDiagPath(m_logDir);
    // ": " and the value are appended even though the message already ends in ": ", which gives ":
    // : 7".
    LogDebugMessageValue(u"CDeviceInfoMap::GetPnPId() - failed  m_DeviceInfoMap.Lookup - device ID: ", 7, "map.cpp", 3);
    EXPECT_EQ(ReadFile(m_logDir + kFileName).substr(0, 76),
              "CDeviceInfoMap::GetPnPId() - failed  m_DeviceInfoMap.Lookup - device ID: : 7");
}

TEST_F(DebugLogTest, CreatedFileIsPrivateToItsOwner) {
    SetDiagPath(m_logDir);
    DH_LOG(u"x");
    struct stat info {};
    ASSERT_EQ(stat((m_logDir + kFileName).c_str(), &info), 0);
    // Only the owner's read and write bits may be set on a newly created log file.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

// "DiagPath" values that do not name a usable folder lead to the temporary
// folder.
struct FallbackCase {
    const char* name;
    std::string value;
    DWORD dwType;
};

class LogFolderFallbackTest : public LogFolderTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(LogFolderFallbackTest, UsesTheTemporaryFolder) {
    // REG_DWORD cases ignore `value`: SetDiagPath writes a number instead.
    SetDiagPath(GetParam().value, GetParam().dwType);
    DH_LOG(u"to the temporary folder");
    EXPECT_NE(ReadFile(m_tempDir + kFileName).find("to the temporary folder"), std::string::npos);
}

// The two long cases are a path of 301 characters and one of 251, which leaves no room to append
// the file name.
INSTANTIATE_TEST_SUITE_P(
    Values, LogFolderFallbackTest,
    ::testing::Values(FallbackCase{"ThreeCharacters", "/tm", REG_SZ}, FallbackCase{"Empty", "", REG_SZ},
                      FallbackCase{"NotAString", "", REG_DWORD},
                      FallbackCase{"TooLong", "/" + std::string(300, 'd'), REG_SZ},
                      FallbackCase{"NoRoomForTheFileName", "/" + std::string(250, 'd'), REG_SZ}),
    [](const ::testing::TestParamInfo<FallbackCase>& info) { return std::string(info.param.name); });

TEST_F(DebugLogTest, ExpandableStringIsTakenAsItIs) {
    // Written as REG_EXPAND_SZ rather than REG_SZ; the record must still land in m_logDir.
    SetDiagPath(m_logDir, REG_EXPAND_SZ);
    DH_LOG(u"expandable");
    EXPECT_NE(ReadFile(m_logDir + kFileName).find("expandable"), std::string::npos);
}

TEST_F(DebugLogTest, MissingFolderLosesTheRecordWithoutTryingElsewhere) {
    SetDiagPath(m_root + "/absent");
    DH_LOG(u"lost");
    // ReadFile answers "" for a missing file, so this also checks that nothing fell back to the
    // temporary folder.
    EXPECT_EQ(ReadFile(m_tempDir + kFileName), "");
    // The named folder is not created in order to hold the log.
    EXPECT_EQ(access((m_root + "/absent").c_str(), F_OK), -1);
}

TEST_F(DebugLogTest, PlantedSymbolicLinkIsNotFollowed) {
    const std::string target = m_root + "/target";
    // No DiagPath is set here, so the link sits where the temporary-folder log would go.
    ASSERT_EQ(symlink(target.c_str(), (m_tempDir + kFileName).c_str()), 0);
    DH_LOG(u"must not reach the target");
    EXPECT_EQ(access(target.c_str(), F_OK), -1);
}

TEST_F(DebugLogTest, PlantedHardLinkIsNotWrittenThrough) {
    const std::string target = m_root + "/target";
    { std::FILE* f = std::fopen(target.c_str(), "w"); ASSERT_NE(f, nullptr); std::fclose(f); }
    ASSERT_EQ(link(target.c_str(), (m_tempDir + kFileName).c_str()), 0);
    DH_LOG(u"must not reach the target");
    EXPECT_EQ(ReadFile(target), "");
}

TEST_F(DebugLogTest, FolderIsChosenOnceAndNeverReRead) {
    SetDiagPath(m_logDir);
    DH_LOG(u"first");
    // Changed after the first record; the second record must still go to m_logDir.
    SetDiagPath("/nonexistent-folder");
    DH_LOG(u"second");
    const std::string text = ReadFile(m_logDir + kFileName);
    EXPECT_NE(text.find("first"), std::string::npos);
    EXPECT_NE(text.find("second"), std::string::npos);
}

}  // namespace
