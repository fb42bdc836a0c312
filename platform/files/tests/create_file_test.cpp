// Files through CreateFileW: what each disposition does with an existing,
// missing or planted name, reading and writing, and what is refused.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/files/fileapi.h"
#include "platform/sync/synch.h"
#include "testing/scratch_folder.h"

namespace {

// How the name is set up before the open: left missing, a regular file, a symbolic or hard link to
// the file named other, a folder, or a FIFO made with mkfifo.
enum class Before { Missing, File, LinkToFile, HardLinkToFile, Folder, Pipe };

struct DispositionCase {
    const char* name;
    Before before;
    DWORD access;
    DWORD disposition;
    DWORD error;          // ERROR_SUCCESS when the open succeeds
    const char* content;  // of the name afterwards (through a link: of its target)
};

// Gives the parameterized test the case name to print, so a failure names its case instead of
// dumping the struct's bytes.
void PrintTo(const DispositionCase& c, std::ostream* out) { *out << c.name; }

class DispositionTest : public ::testing::TestWithParam<DispositionCase> {
protected:
    ScratchFolder folder;
};

TEST_P(DispositionTest, OpensCreatesOrRefusesAsTheDispositionSays) {
    const DispositionCase& c = GetParam();
    const std::string name = folder.File("target");
    const std::string other = folder.File("other");
    // Written in every case so that each link has a real target, and so that the last check can
    // show that no case changed it.
    WriteText(other, "other's");
    switch (c.before) {
    case Before::Missing: break;
    case Before::File: WriteText(name, "old"); break;
    // The symbolic link's target is other, so a write that followed the name would land in other.
    case Before::LinkToFile: ASSERT_EQ(::symlink(other.c_str(), name.c_str()), 0); break;
    // other and target become one file with two names, so its link count is 2.
    case Before::HardLinkToFile: ASSERT_EQ(::link(other.c_str(), name.c_str()), 0); break;
    case Before::Folder: ASSERT_EQ(::mkdir(name.c_str(), 0700), 0); break;
    case Before::Pipe: ASSERT_EQ(::mkfifo(name.c_str(), 0600), 0); break;
    }
    // Cleared so that the error read afterwards comes from this call; success cases expect it to
    // still read ERROR_SUCCESS.
    SetLastError(ERROR_SUCCESS);
    const HANDLE file = CreateFileW(to_wide(name).c_str(), c.access, FILE_SHARE_READ, nullptr, c.disposition,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_EQ(GetLastError(), c.error);
    EXPECT_EQ(file != INVALID_HANDLE_VALUE, c.error == ERROR_SUCCESS);
    if (file != INVALID_HANDLE_VALUE) {
        EXPECT_TRUE(CloseHandle(file));
    }
    // A folder or a FIFO holds no text to compare, so their content column goes unchecked.
    if (c.before != Before::Folder && c.before != Before::Pipe) {
        EXPECT_EQ(ReadText(name), c.content);
    }
    // Whatever was planted, the link target must come out unchanged: no disposition may write to
    // it or empty it through the name.
    EXPECT_EQ(ReadText(other), "other's");
}

constexpr DWORD kRead = GENERIC_READ;
constexpr DWORD kWrite = GENERIC_WRITE;

// In OpenHostFile terms: CREATE_ALWAYS or TRUNCATE_EXISTING on a symbolic link adds O_NOFOLLOW, so
// open fails with ELOOP, mapped to ERROR_CANT_ACCESS_FILE. On a hard link the open succeeds, but
// the link count of 2 refuses writing before any truncation, so other keeps its text, while
// reading it is allowed. A folder opens read-only and is then refused as not regular. A FIFO
// opened for writing with no reader fails at once with ENXIO because of O_NONBLOCK.
INSTANTIATE_TEST_SUITE_P(
    Cases, DispositionTest,
    ::testing::Values(
        DispositionCase{"CreateNewMissing", Before::Missing, kWrite, CREATE_NEW, ERROR_SUCCESS, ""},
        DispositionCase{"CreateNewExisting", Before::File, kWrite, CREATE_NEW, ERROR_FILE_EXISTS, "old"},
        DispositionCase{"CreateNewOnLink", Before::LinkToFile, kWrite, CREATE_NEW, ERROR_FILE_EXISTS, "other's"},
        DispositionCase{"CreateAlwaysMissing", Before::Missing, kWrite, CREATE_ALWAYS, ERROR_SUCCESS, ""},
        DispositionCase{"CreateAlwaysEmptiesExisting", Before::File, kWrite, CREATE_ALWAYS, ERROR_SUCCESS, ""},
        DispositionCase{"CreateAlwaysNeverThroughALink", Before::LinkToFile, kWrite, CREATE_ALWAYS,
                        ERROR_CANT_ACCESS_FILE, "other's"},
        DispositionCase{"TruncateNeverThroughALink", Before::LinkToFile, kWrite, TRUNCATE_EXISTING,
                        ERROR_CANT_ACCESS_FILE, "other's"},
        DispositionCase{"CreateAlwaysNeverThroughAHardLink", Before::HardLinkToFile, kWrite, CREATE_ALWAYS,
                        ERROR_CANT_ACCESS_FILE, "other's"},
        DispositionCase{"TruncateNeverThroughAHardLink", Before::HardLinkToFile, kWrite, TRUNCATE_EXISTING,
                        ERROR_CANT_ACCESS_FILE, "other's"},
        DispositionCase{"WritingNeverThroughAHardLink", Before::HardLinkToFile, kWrite, OPEN_EXISTING,
                        ERROR_CANT_ACCESS_FILE, "other's"},
        DispositionCase{"ReadingAHardLinkedFile", Before::HardLinkToFile, kRead, OPEN_EXISTING, ERROR_SUCCESS,
                        "other's"},
        DispositionCase{"OpenExistingMissing", Before::Missing, kRead, OPEN_EXISTING, ERROR_FILE_NOT_FOUND,
                        "<missing>"},
        DispositionCase{"OpenExistingKeepsContent", Before::File, kRead, OPEN_EXISTING, ERROR_SUCCESS, "old"},
        DispositionCase{"ReadingFollowsALink", Before::LinkToFile, kRead, OPEN_EXISTING, ERROR_SUCCESS, "other's"},
        DispositionCase{"OpenAlwaysCreates", Before::Missing, kWrite, OPEN_ALWAYS, ERROR_SUCCESS, ""},
        DispositionCase{"TruncateNeedsWriteAccess", Before::File, kRead, TRUNCATE_EXISTING, ERROR_INVALID_PARAMETER,
                        "old"},
        DispositionCase{"UnknownDisposition", Before::File, kWrite, 9, ERROR_INVALID_PARAMETER, "old"},
        DispositionCase{"AFolderIsNoFile", Before::Folder, kRead, OPEN_EXISTING, ERROR_ACCESS_DENIED, ""},
        DispositionCase{"APipeIsRefusedWithoutWaiting", Before::Pipe, kWrite, CREATE_ALWAYS, ERROR_ACCESS_DENIED,
                        ""},
        DispositionCase{"APipeIsNoFileForReading", Before::Pipe, kRead, OPEN_EXISTING, ERROR_ACCESS_DENIED, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// none does not exist, so open fails with ENOENT; FolderExists then finds no folder before the
// last slash, and the error becomes ERROR_PATH_NOT_FOUND rather than ERROR_FILE_NOT_FOUND.
TEST(CreateFileTest, AMissingFolderIsToldFromAMissingFile) {
    ScratchFolder folder;
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(CreateFileW(folder.WideFile("none/file").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(CreateFileTest, DevicePathsGoToTheMachineAndOnlyOpenExisting) {
    const wstring16 path = u"\\\\?\\usb#vid_0000&pid_0000#none#{00000000-0000-0000-0000-000000000000}\\global";
    EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    // The device path is only looked up: opening it as existing reports it missing, while asking
    // to create it is refused as a bad parameter.
    EXPECT_EQ(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(FileIoTest, WritesReadsAndSizesWhatItWrote) {
    ScratchFolder folder;
    const wstring16 name = folder.WideFile("data");
    // Holds a zero byte and a 255 byte, so the round trip is checked on binary data and not only
    // on text.
    const std::vector<BYTE> bytes = {'R', 'I', 'F', 'F', 0, 1, 2, 255};
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    EXPECT_EQ(written, bytes.size());
    // Set to 1 so that the check below proves the failed read reset the count to 0.
    DWORD read = 1;
    BYTE byte = 0;
    EXPECT_FALSE(ReadFile(file, &byte, 1, &read, nullptr));  // opened for writing only
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_EQ(read, 0u);
    EXPECT_TRUE(CloseHandle(file));

    file = CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    LARGE_INTEGER size{};
    EXPECT_TRUE(GetFileSizeEx(file, &size));
    // 8 is bytes.size(): the file holds exactly what was written.
    EXPECT_EQ(size.QuadPart, 8);
    // Asks for 16 bytes from an 8-byte file; read gives how many came back, and that count trims
    // the vector before the comparison.
    std::vector<BYTE> back(16);
    EXPECT_TRUE(ReadFile(file, back.data(), 16, &read, nullptr));
    back.resize(read);
    EXPECT_EQ(back, bytes);
    EXPECT_TRUE(ReadFile(file, back.data(), 1, &read, nullptr));  // the end: success with nothing
    EXPECT_EQ(read, 0u);
    // The second handle was opened for reading only, so writing is refused here just as reading
    // was on the first handle.
    EXPECT_FALSE(WriteFile(file, bytes.data(), 1, &written, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(file));
    // CloseHandle released the handle, so the same value no longer names an open file.
    EXPECT_FALSE(ReadFile(file, back.data(), 1, &read, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(FileIoTest, DeleteRemovesAFileOrALinkButNeverItsTarget) {
    ScratchFolder folder;
    WriteText(folder.File("target"), "kept");
    // link points at target by its full name.
    ASSERT_EQ(::symlink(folder.File("target").c_str(), folder.File("link").c_str()), 0);
    EXPECT_TRUE(DeleteFileW(folder.WideFile("link").c_str()));
    EXPECT_FALSE(Exists(folder.File("link")));
    EXPECT_EQ(ReadText(folder.File("target")), "kept");
    EXPECT_TRUE(DeleteFileW(folder.WideFile("target").c_str()));
    EXPECT_FALSE(Exists(folder.File("target")));
    // With the file gone, a second delete has nothing to remove.
    EXPECT_FALSE(DeleteFileW(folder.WideFile("target").c_str()));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// A rename puts a whole file in place at once: the old entry at the new
// name (a file, or a link, never followed) is replaced, not written.
TEST(FileIoTest, MoveReplacesTheEntryAtTheNewNameAndNeverWritesThroughIt) {
    ScratchFolder folder;
    WriteText(folder.File("victim"), "victim's");
    struct Case {
        const char* name;
        // Either symlink or link, each taking the existing name first and the new name second;
        // null plants nothing.
        int (*plant)(const char* target, const char* name);
        DWORD flags;
        DWORD error;
        const char* content;  // at the new name afterwards
    };
    // KeptWithoutTheFlag plants a hard link but passes no MOVEFILE_REPLACE_EXISTING, so the move
    // fails with ERROR_ALREADY_EXISTS and the planted name still shows the victim's text.
    const Case cases[] = {
        {"Missing", nullptr, MOVEFILE_REPLACE_EXISTING, ERROR_SUCCESS, "new"},
        {"SymbolicLink", &::symlink, MOVEFILE_REPLACE_EXISTING, ERROR_SUCCESS, "new"},
        {"HardLink", &::link, MOVEFILE_REPLACE_EXISTING, ERROR_SUCCESS, "new"},
        {"KeptWithoutTheFlag", &::link, 0, ERROR_ALREADY_EXISTS, "victim's"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case moves to a name of its own, so an entry left by an earlier case never stands
        // in the way.
        const std::string target = folder.File(std::string(c.name) + ".wav");
        // Rewritten each round because a successful move takes part away.
        WriteText(folder.File("part"), "new");
        if (c.plant) {
            ASSERT_EQ(c.plant(folder.File("victim").c_str(), target.c_str()), 0);
        }
        EXPECT_EQ(MoveFileExW(folder.WideFile("part").c_str(), to_wide(target).c_str(), c.flags) != FALSE,
                  c.error == ERROR_SUCCESS);
        EXPECT_EQ(GetLastError(), c.error);
        EXPECT_EQ(ReadText(target), c.content);
        // part stays behind only when the move failed.
        EXPECT_EQ(Exists(folder.File("part")), c.error != ERROR_SUCCESS);
        // victim is the planted entry's target; a replacing rename swaps the entry at the new name
        // and does not write the file it pointed at.
        EXPECT_EQ(ReadText(folder.File("victim")), "victim's");
    }
    // A missing source fails whatever the new name is.
    EXPECT_FALSE(MoveFileExW(folder.WideFile("none").c_str(), folder.WideFile("other").c_str(), 0));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
