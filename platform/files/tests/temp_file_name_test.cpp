// Unique temporary names: their form, that each is claimed by an empty file
// of its own, and every way naming can fail.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>
#include <set>

#include "platform/files/fileapi.h"
#include "testing/scratch_folder.h"

namespace {

TEST(TempFileNameTest, ClaimsANewEmptyFileNamedPrefixHexTmp) {
    ScratchFolder folder;
    std::set<std::string> names;
    for (int i = 0; i < 50; ++i) {
        WCHAR name[MAX_PATH] = {};
        // The prefix has six characters, but only its first three, Vtq, go into the name.
        const UINT number = GetTempFileNameW(to_wide(folder.path()).c_str(), u"Vtqxyz", 0, name);
        ASSERT_NE(number, 0u);
        const std::string text = to_utf8(name);
        // %X prints one to four uppercase hexadecimal digits with no leading zeros, since the
        // numbers run from 1 to 0xFFFF.
        EXPECT_TRUE(std::regex_match(text, std::regex(folder.path() + "/Vtq[0-9A-F]{1,4}\\.tmp"))) << text;
        EXPECT_EQ(text, folder.File("Vtq" + to_utf8(wstr_printf("%X", number)) + ".tmp"));
        EXPECT_EQ(ReadText(text), "");
        names.insert(text);
    }
    // The names differ because each call claims its name by creating the file, so a later call
    // finds that name taken and moves on to the next number.
    EXPECT_EQ(names.size(), 50u);  // never the same name twice
}

TEST(TempFileNameTest, AGivenNumberOnlyMakesTheName) {
    ScratchFolder folder;
    WCHAR name[MAX_PATH] = {};
    // The trailing slash is not doubled, and the given number is used as it stands and returned.
    EXPECT_EQ(GetTempFileNameW(to_wide(folder.path() + "/").c_str(), u"Vtq", 0x1ABC, name), 0x1ABCu);
    EXPECT_EQ(to_utf8(name), folder.File("Vtq1ABC.tmp"));
    // A given number only makes the name; no file is created.
    EXPECT_FALSE(Exists(folder.File("Vtq1ABC.tmp")));
}

TEST(TempFileNameTest, RefusesWhatItCannotName) {
    ScratchFolder folder;
    WriteText(folder.File("plain"), "");
    struct Case {
        const char* name;
        std::string path;
        DWORD error;
    };
    const Case cases[] = {
        {"EmptyFolderName", "", ERROR_INVALID_PARAMETER},
        {"MissingFolder", folder.File("none"), ERROR_PATH_NOT_FOUND},
        {"AFileIsNoFolder", folder.File("plain"), ERROR_DIRECTORY},
        {"NameLongerThanMaxPath", folder.path() + "/" + std::string(250, 'x'), ERROR_BUFFER_OVERFLOW},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.error == ERROR_BUFFER_OVERFLOW) {
            // The folder has to exist, because the folder is checked before the length of the
            // longest name is.
            ASSERT_EQ(::mkdir(c.path.c_str(), 0700), 0);
        }
        // Starts with '#' so that the check below proves a failed call writes nothing into the
        // buffer.
        WCHAR name[MAX_PATH] = {u'#'};
        EXPECT_EQ(GetTempFileNameW(to_wide(c.path).c_str(), u"Vtq", 0, name), 0u);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(name[0], u'#');
    }
    WCHAR name[MAX_PATH] = {};
    EXPECT_EQ(GetTempFileNameW(nullptr, u"Vtq", 0, name), 0u);
    EXPECT_EQ(GetTempFileNameW(to_wide(folder.path()).c_str(), u"Vtq", 0, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
