// The temporary folder: where it comes from and how a short buffer is told.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string>

#include "platform/shell/shell.h"
#include "platform/types/wstr.h"

namespace {

// Sets TMPDIR (or removes it) for one test and restores it afterwards.
class TemporaryFolderTest : public ::testing::Test {
protected:
    // Keeps TMPDIR as it was before the test, and m_saved stays empty when it was unset, so that
    // TearDown can tell "unset" apart from "set to an empty string".
    void SetUp() override {
        if (const char* old = std::getenv("TMPDIR")) m_saved = old;
    }
    // Puts back the state recorded in SetUp, so that a case which sets or unsets TMPDIR cannot
    // leak into the next test.
    void TearDown() override {
        if (m_saved) setenv("TMPDIR", m_saved->c_str(), 1);
        else unsetenv("TMPDIR");
    }
    // A null value removes the variable, which is the "not set" row of the tables; any other value
    // replaces it.
    static void UseTmpdir(const char* value) {
        if (value) setenv("TMPDIR", value, 1);
        else unsetenv("TMPDIR");
    }

private:
    std::optional<std::string> m_saved;
};

TEST_F(TemporaryFolderTest, ComesFromAnAbsoluteTmpdirElseTmp) {
    struct Case {
        const char* tmpdir;  // null: not set
        const char16_t* expected;
    };
    // Only an absolute TMPDIR is used, and empty or relative values fall back to /tmp/. The result
    // always ends in exactly one slash: "/var/spool/t" gains one, "/var/spool/t/" keeps its own,
    // and "/" stays "/".
    const Case cases[] = {
        {nullptr, u"/tmp/"},
        {"", u"/tmp/"},
        {"relative/folder", u"/tmp/"},
        {"/var/spool/t", u"/var/spool/t/"},
        {"/var/spool/t/", u"/var/spool/t/"},
        {"/", u"/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tmpdir ? c.tmpdir : "(unset)");
        UseTmpdir(c.tmpdir);
        WCHAR buffer[MAX_PATH] = {};
        const DWORD length = GetTempPathW(MAX_PATH, buffer);
        EXPECT_EQ(wstring16(buffer), c.expected);
        // On success the answer is the length without the terminator, for example 5 for "/tmp/".
        EXPECT_EQ(length, wstr_len(c.expected));
    }
}

TEST_F(TemporaryFolderTest, ShortBufferIsToldTheSizeWithTheTerminator) {
    UseTmpdir("/var/t");  // "/var/t/": 7 characters, 8 with the terminator
    struct Case {
        DWORD capacity;
        DWORD result;
        bool written;
    };
    // A capacity of 8 holds "/var/t/" and its terminator, so the call writes the path and answers
    // 7. With a capacity of 7 or 1 nothing is written and the answer is 8, the size needed
    // including the terminator.
    const Case cases[] = {{8, 7, true}, {7, 8, false}, {1, 8, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.capacity);
        WCHAR buffer[16];
        // The '#' fill shows whether the call wrote anything: if the first character is still '#',
        // the short buffer was left alone.
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(GetTempPathW(c.capacity, buffer), c.result);
        if (c.written) EXPECT_EQ(wstring16(buffer), u"/var/t/");
        else EXPECT_EQ(buffer[0], u'#');
    }
}

TEST_F(TemporaryFolderTest, SizeQueryWithoutABuffer) {
    UseTmpdir("/var/t");
    // A capacity of 0 with no buffer is a size query, and it answers the same 8 as a buffer that
    // is too short.
    EXPECT_EQ(GetTempPathW(0, nullptr), 8u);
    // The last error is cleared first, so that a matching ERROR_INVALID_PARAMETER can only have
    // come from the call below it, where a null buffer with a nonzero capacity fails with 0.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(GetTempPathW(8, nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
