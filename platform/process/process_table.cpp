/*
 * Builds the process list the platform reports by merging the host's processes, read from /proc,
 * with the simulated machine's own. ListProcesses scans /proc for numeric folder names and turns
 * each into an entry through ReadHostProcess: owner, session, executable link and short name. It
 * then appends the machine's processes, converted by FromMachine. FindProcess routes a single id
 * by range, sending machine ids to the machine's list and all others to /proc. Entries are
 * snapshots, so a process can end between lookup and use.
 */
#include "platform/process/process_table.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "platform/machine/machine_backend.h"
#include "platform/types/wstr.h"

namespace platform::process {
namespace {

// Accepts only plain decimal names without a leading zero or sign, e.g. "1234" gives 1234. "self",
// "0", "012", "12a" and values above 32 bits give nothing.
std::optional<DWORD> ParsePid(const char* text) {
    if (*text < '1' || *text > '9') return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (*end != 0 || value > 0xFFFFFFFFul) return std::nullopt;
    return static_cast<DWORD>(value);
}

std::u16string FileName(const std::u16string& path) {
    const size_t slash = path.find_last_of(u"/\\");
    return slash == std::u16string::npos ? path : path.substr(slash + 1);
}

// Nothing is returned when /proc/<pid> cannot be stat'ed, which is how an unknown or vanished id
// shows. The folder's owner is taken as the process's account.
std::optional<ProcessEntry> ReadHostProcess(DWORD pid) {
    const std::string folder = "/proc/" + std::to_string(pid);
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0) return std::nullopt;
    ProcessEntry entry;
    entry.pid = pid;
    entry.uid = info.st_uid;
    entry.session = SessionOfUid(info.st_uid);
    char target[4096];
    // readlink does not terminate the text, so the returned length bounds the copy. A failure,
    // such as no right to another account's exe link, leaves image empty.
    const ssize_t length = readlink((folder + "/exe").c_str(), target, sizeof target - 1);
    if (length > 0) entry.image = to_wide(std::string_view(target, static_cast<size_t>(length)));
    if (!entry.image.empty()) {
        entry.name = FileName(entry.image);
    } else {
        // Without a readable executable path, the short name from comm is used instead.
        std::ifstream comm(folder + "/comm");
        std::string name;
        std::getline(comm, name);
        entry.name = to_wide(name);
    }
    return entry;
}

ProcessEntry FromMachine(const machine::MachineProcess& process) {
    ProcessEntry entry;
    entry.pid = process.pid;
    entry.session = process.session;
    entry.uid = process.uid;
    entry.image = process.image_path;
    entry.name = FileName(process.image_path);
    entry.machine = true;
    return entry;
}

std::vector<machine::MachineProcess> MachineProcesses() {
    auto* system = machine::CurrentMachine().System();
    // With no machine system present, the machine contributes no processes.
    return system ? system->Processes() : std::vector<machine::MachineProcess>{};
}

}  // namespace

std::uint32_t CurrentUid() { return static_cast<std::uint32_t>(getuid()); }

// For example, uid 0 gives session 0 and uid 1000 gives session 1.
DWORD SessionOfUid(std::uint32_t uid) { return uid == 0 ? 0 : 1; }

std::vector<ProcessEntry> ListProcesses() {
    std::vector<DWORD> pids;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* item = readdir(proc))
            if (auto pid = ParsePid(item->d_name)) pids.push_back(*pid);
        closedir(proc);
    }
    // readdir gives no particular order, so sorting makes the host entries ascend by id.
    std::sort(pids.begin(), pids.end());
    std::vector<ProcessEntry> processes;
    for (DWORD pid : pids)
        if (auto entry = ReadHostProcess(pid)) processes.push_back(std::move(*entry));
    for (const machine::MachineProcess& process : MachineProcesses()) processes.push_back(FromMachine(process));
    return processes;
}

std::optional<ProcessEntry> FindProcess(DWORD pid) {
    // Id 0 never names a process, so OpenProcess fails for it.
    if (pid == 0) return std::nullopt;
    // Ids in the machine's range are looked for only in its current list, never in /proc. Once the
    // machine drops a process, its id is no longer found.
    if (pid >= machine::kFirstMachineProcessId) {
        for (const machine::MachineProcess& process : MachineProcesses())
            if (process.pid == pid) return FromMachine(process);
        return std::nullopt;
    }
    return ReadHostProcess(pid);
}

}  // namespace platform::process
