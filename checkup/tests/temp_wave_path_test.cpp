// Names for the test's WAVE files: claimed in the user's temporary folder,
// and refused with the target untouched when a step fails.
#include "checkup/temp_wave_path.h"

#include <gmock/gmock.h>
#include <sys/stat.h>

#include <regex>

#include "testing/scratch_folder.h"

namespace {

class TempWavePathTest : public ::testing::Test {
protected:
    void TearDown() override { unsetenv("TMPDIR"); }
    ScratchFolder folder;
};

TEST_F(TempWavePathTest, ClaimsATmpNameAndItsWaveTwin) {
    setenv("TMPDIR", folder.path().c_str(), 1);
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
    struct Case {
        const char* name;
        std::string tmpdir;
    };
    const Case cases[] = {
        {"NoSuchFolder", folder.File("gone")},
        {"FolderPathTooLong", long_folder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setenv("TMPDIR", c.tmpdir.c_str(), 1);
        wstring16 target = u"unchanged";
        EXPECT_FALSE(MakeTempWavePath(&target));
        EXPECT_EQ(target, u"unchanged");
    }
}

}  // namespace
