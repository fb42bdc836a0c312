// The machine's operating-system side, beside its devices: its version, the
// folders and files of its file system, the programs it can start and the
// processes it runs that the host's process table does not show. The
// platform's system, shell and process services ask it; a machine without
// one (MachineBackend::System() null) has no simulated file system and only
// the host's processes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/types/wintypes.h"

namespace platform::machine {

// Folders the platform names (GetSystemDirectoryW, SHGetFolderPathW).
enum class SystemFolder { kSystem, kProgramFilesCommon };

// A process the machine runs itself (an application a scenario names).
// Its id is at least kFirstMachineProcessId, above any id the host gives.
struct MachineProcess {
    DWORD pid = 0;
    DWORD session = 1;
    std::u16string image_path;  // its main module's full path
    std::uint32_t uid = 0;      // its account, as a host user id
};

inline constexpr DWORD kFirstMachineProcessId = 0x40000000;

// A program start the machine took (for tests, people and the windows that
// stand for the started program).
struct ProgramStart {
    std::u16string path;
    std::u16string parameters;
    DWORD pid = 0;
};

class MachineSystem {
public:
    virtual ~MachineSystem() = default;

    // The operating system's version: major, minor, build.
    virtual void Version(DWORD* major, DWORD* minor, DWORD* build) = 0;
    // ERROR_SUCCESS with the folder's full path (no trailing separator), or
    // ERROR_PATH_NOT_FOUND when the machine has none.
    virtual DWORD Folder(SystemFolder folder, std::u16string* path) = 0;
    // Whether the machine's file system holds that path (a drive path such
    // as "C:\Windows", compared ignoring case; '/' counts as '\'), and
    // whether it is a folder.
    virtual bool PathExists(std::u16string_view path, bool* is_folder) = 0;
    // Starts a program of the machine's file system with its parameter text
    // (one string, given to the program as it is): ERROR_SUCCESS with its
    // process id, or ERROR_FILE_NOT_FOUND when the machine has no such
    // program. The program runs on its own; nothing waits for it.
    virtual DWORD StartProgram(std::u16string_view path, std::u16string_view parameters, DWORD* pid) = 0;
    // The machine's own processes now.
    virtual std::vector<MachineProcess> Processes() = 0;
};

// Paths of the machine's file system begin with a drive letter and a colon;
// every other path is the host's.
inline bool IsMachinePath(std::u16string_view path) {
    return path.size() >= 2 && path[1] == u':' &&
           ((path[0] >= u'A' && path[0] <= u'Z') || (path[0] >= u'a' && path[0] <= u'z'));
}

}  // namespace platform::machine
