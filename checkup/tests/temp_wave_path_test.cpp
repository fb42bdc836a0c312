// Names for the test's WAVE files: claimed in the user's temporary folder,
// and refused with the target untouched when a step fails.
#include "checkup/temp_wave_path.h"

#include <gmock/gmock.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "platform/files/fileapi.h"
#include "platform/sync/synch.h"
#include "testing/scratch_folder.h"

namespace {

class TempWavePathTest : public ::testing::Test {
protected:
    ScratchFolder folder;
    ScopedTempDir tempDir;
};

// Hands out "Vtq1.tmp", "Vtq2.tmp", ... in turn, each claimed as the
// system's call would; the real call picks its numbers at random.
UINT g_nNextNumber = 1;
UINT NumberedTempFileName(LPCWSTR lpPathName, LPCWSTR, UINT, LPWSTR lpTempFileName) {
    const UINT nNumber = g_nNextNumber++;
    return GetTempFileNameW(lpPathName, u"Vtq", nNumber, lpTempFileName) != 0 &&
                   CloseHandle(CreateFileW(lpTempFileName, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr))
               ? nNumber
               : 0;
}

TEST_F(TempWavePathTest, ClaimsATmpNameAndItsWaveTwin) {
    tempDir.Set(folder.path());
    wstring16 first, second;
    ASSERT_TRUE(MakeTempWavePath(&first));
    ASSERT_TRUE(MakeTempWavePath(&second));
    EXPECT_NE(first, second);
    for (const wstring16& path : {first, second}) {
        const std::string text = to_utf8(path);
        std::smatch match;
        ASSERT_TRUE(std::regex_match(text, match, std::regex(folder.path() + "/Vtq([0-9A-F]{1,4})\\.wav"))) << text;
        EXPECT_EQ(ReadText(text), "");  // claimed, empty
        EXPECT_EQ(ReadText(folder.File("Vtq" + match[1].str() + ".tmp")), "");
        struct stat info {};
        ASSERT_EQ(::lstat(text.c_str(), &info), 0);
        EXPECT_TRUE(S_ISREG(info.st_mode));
        EXPECT_EQ(info.st_mode & 0777, 0600u);  // the user's own
    }
}

TEST_F(TempWavePathTest, AStepThatFailsLeavesTheTargetAlone) {
    const std::string long_folder = folder.path() + "/" + std::string(200, 'a') + "/" + std::string(200, 'b') + "/" +
                                    std::string(200, 'c');
    WriteText(folder.File("plain"), "");
    ASSERT_EQ(::mkfifo(folder.File("pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string tmpdir;
        DWORD error;  // the last error afterwards: what the user is told
    };
    const Case cases[] = {
        {"NoSuchFolder", folder.File("gone"), ERROR_PATH_NOT_FOUND},
        {"AFileIsNoFolder", folder.File("plain"), ERROR_DIRECTORY},
        {"APipeIsNoFolder", folder.File("pipe"), ERROR_DIRECTORY},
        {"FolderPathTooLong", long_folder, ERROR_BUFFER_OVERFLOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tempDir.Set(c.tmpdir);
        wstring16 target = u"unchanged";
        SetLastError(ERROR_SUCCESS);
        EXPECT_FALSE(MakeTempWavePath(&target));
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(target, u"unchanged");
    }
}

// A ".wav" twin someone else holds (a file or a link) is left alone: the
// ".tmp" claimed with it is given back and the next number taken.
TEST_F(TempWavePathTest, ATakenWaveTwinMakesItTryTheNextNumber) {
    tempDir.Set(folder.path());
    WriteText(folder.File("victim"), "someone's");
    WriteText(folder.File("Vtq1.wav"), "someone's");
    ASSERT_EQ(::symlink(folder.File("victim").c_str(), folder.File("Vtq2.wav").c_str()), 0);
    g_nNextNumber = 1;
    wstring16 path;
    ASSERT_TRUE(MakeTempWavePath(&path, &NumberedTempFileName));
    EXPECT_EQ(to_utf8(path), folder.File("Vtq3.wav"));
    EXPECT_EQ(ReadText(folder.File("Vtq3.wav")), "");
    EXPECT_EQ(ReadText(folder.File("Vtq3.tmp")), "");
    EXPECT_FALSE(Exists(folder.File("Vtq1.tmp")));
    EXPECT_FALSE(Exists(folder.File("Vtq2.tmp")));
    EXPECT_EQ(ReadText(folder.File("Vtq1.wav")), "someone's");
    EXPECT_EQ(ReadText(folder.File("victim")), "someone's");
}

TEST_F(TempWavePathTest, RemovingAWaveFileTakesItsTmpTwinAlong) {
    tempDir.Set(folder.path());
    wstring16 path;
    ASSERT_TRUE(MakeTempWavePath(&path));
    WriteText(folder.File("other.tmp"), "");
    RemoveTempWave(path);
    EXPECT_EQ(std::filesystem::directory_iterator(folder.path())->path().filename(), "other.tmp");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);
}

}  // namespace
