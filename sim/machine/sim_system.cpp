/*
 * Answers the platform's operating-system queries from the current world's machine settings and
 * device states. Each call reads the current world again, so a newly loaded scenario takes effect
 * at once. Version and Folder copy settings, PathExists rebuilds the set of installed paths on
 * every call, and Processes turns in-use devices into processes. StartProgram accepts only the
 * page program, records the start and notifies observers. starts_, observers_ and both id counters
 * are guarded by mutex_, but observers are called outside it.
 */
#include "sim/machine/sim_system.h"

#include <unistd.h>

#include <set>

#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/machine/machine_settings.h"

namespace sim {
namespace {

using platform::machine::MachineProcess;

// Paths compare as the machine's file system compares them: '/' is '\', no
// trailing separator, letters ignoring case.
std::u16string Normal(std::u16string_view path) {
    // Example: "C:/Windows/" becomes "c:\windows". A bare root such as "C:\" keeps its separator
    // because trimming stops at three characters.
    std::u16string normal = wstr_lower(path);
    for (char16_t& c : normal)
        if (c == u'/') c = u'\\';
    while (normal.size() > 3 && normal.back() == u'\\') normal.pop_back();
    return normal;
}

// Every folder and file the settings put on the machine, normalized; true
// for folders.
std::map<std::u16string, bool> MachineFiles(const MachineSettings& settings) {
    std::map<std::u16string, bool> files;
    // Inserts the path with its own flag, then walks back through each backslash and marks every
    // ancestor as a folder. At the separator after the drive (index 2) it stores the root with its
    // backslash, "c:\", and stops. Example: "C:\Windows\System32\p.exe" yields
    // "c:\windows\system32\p.exe" (file), plus "c:\windows\system32", "c:\windows" and "c:\"
    // (folders).
    auto add = [&files](const std::string& path, bool folder) {
        std::u16string normal = Normal(to_wide(path));
        files[normal] = folder;
        for (size_t slash = normal.rfind(u'\\'); slash != std::u16string::npos && slash >= 2;
             slash = normal.rfind(u'\\', slash - 1)) {
            files[normal.substr(0, slash == 2 ? 3 : slash)] = true;
            if (slash == 2) break;
        }
    };
    // The Windows folder is always present, whatever the scenario sets.
    add("C:\\Windows", true);
    if (settings.system_folder) {
        add(*settings.system_folder, true);
        // The page program and effect libraries exist only when their parent folder is set as
        // well.
        if (settings.page_program) add(*settings.system_folder + "\\" + kPageProgram, false);
    }
    if (settings.common_files) {
        add(*settings.common_files, true);
        for (const std::string& library : settings.effect_libraries)
            add(*settings.common_files + "\\" + kEffectFolder + "\\" + library, false);
    }
    return files;
}

}  // namespace

DWORD HolderProcessId(std::string_view name) {
    std::uint32_t hash = 2166136261u;  // FNV-1a
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
    // The hash is reduced below 2^24 and multiplied by 4, so holder ids are multiples of 4 within
    // 0x03FFFFFC above kFirstMachineProcessId. That keeps them below next_program_pid_'s starting
    // point of 0x08000000 above that base.
    return platform::machine::kFirstMachineProcessId + (hash % 0x01000000u) * 4;
}

// Returns 65534 unless that is this process's own uid, in which case it returns 65533. The result
// therefore always differs from getuid().
std::uint32_t OtherAccountUid() { return getuid() == 65534 ? 65533 : 65534; }

void SimSystem::Version(DWORD* major, DWORD* minor, DWORD* build) {
    const MachineSettings& settings = machine_.Current().world->settings();
    *major = settings.os_major;
    *minor = settings.os_minor;
    *build = settings.os_build;
}

DWORD SimSystem::Folder(platform::machine::SystemFolder folder, std::u16string* path) {
    const MachineSettings& settings = machine_.Current().world->settings();
    // kSystem selects the system folder, and every other folder value selects common files.
    const std::optional<std::string>& chosen =
        folder == platform::machine::SystemFolder::kSystem ? settings.system_folder : settings.common_files;
    // An unset folder leaves *path untouched.
    if (!chosen) return ERROR_PATH_NOT_FOUND;
    *path = to_wide(*chosen);
    return ERROR_SUCCESS;
}

bool SimSystem::PathExists(std::u16string_view path, bool* is_folder) {
    const auto files = MachineFiles(machine_.Current().world->settings());
    auto found = files.find(Normal(path));
    if (found == files.end()) return false;
    *is_folder = found->second;
    return true;
}

DWORD SimSystem::StartProgram(std::u16string_view path, std::u16string_view parameters, DWORD* pid) {
    const MachineSettings& settings = machine_.Current().world->settings();
    // The normalized comparison treats case, '/' and trailing separators alike. Any other path, or
    // a machine without a system folder or page program, gets ERROR_FILE_NOT_FOUND.
    const bool page_program = settings.system_folder && settings.page_program &&
                              Normal(path) == Normal(to_wide(*settings.system_folder + "\\" + kPageProgram));
    if (!page_program) return ERROR_FILE_NOT_FOUND;
    ProgramStart start{std::u16string(path), std::u16string(parameters), 0};
    std::vector<StartObserver> observers;
    {
        // The pid is taken and the start recorded under the lock, so concurrent starts get
        // distinct pids, each 4 apart.
        std::lock_guard lock(mutex_);
        start.pid = next_program_pid_;
        next_program_pid_ += 4;
        starts_.push_back(start);
        // Observers are copied under the lock and called after it is released. An observer can
        // therefore call Starts or Add/RemoveStartObserver without deadlocking on the
        // non-recursive mutex.
        for (const auto& [id, observer] : observers_) observers.push_back(observer);
    }
    for (const StartObserver& observer : observers) observer(start);
    *pid = start.pid;
    return ERROR_SUCCESS;
}

std::vector<MachineProcess> SimSystem::Processes() {
    std::vector<MachineProcess> processes;
    std::set<DWORD> listed;
    const std::uint32_t self = static_cast<std::uint32_t>(getuid());
    for (const SimDevice& device : machine_.Current().world->devices()) {
        const DeviceState state = device.state->Snapshot();
        // This skips devices that are not in use and holders with ids below the machine range.
        // That includes 0, which AddDevice gives devices with no holder.
        if (state.in_use_by.empty() || state.owner_process < platform::machine::kFirstMachineProcessId) continue;
        // Two devices held by the same program name share one pid and are listed once.
        if (!listed.insert(state.owner_process).second) continue;
        MachineProcess process;
        process.pid = state.owner_process;
        process.uid = state.holder_other_user ? OtherAccountUid() : self;
        // A holder under another account is put in session 2. Otherwise the session is 0 when
        // running as root and 1 for anyone else.
        process.session = state.holder_other_user ? 2 : (self == 0 ? 0 : 1);
        // The image path is derived from the holder's name. Example: "Recorder" gives "C:\Program
        // Files\Recorder\Recorder.exe".
        process.image_path = to_wide("C:\\Program Files\\" + state.in_use_by + "\\" + state.in_use_by + ".exe");
        processes.push_back(std::move(process));
    }
    return processes;
}

std::vector<SimSystem::ProgramStart> SimSystem::Starts() {
    std::lock_guard lock(mutex_);
    // Returns a copy, so callers can read it without holding the lock.
    return starts_;
}

void SimSystem::ClearStarts() {
    std::lock_guard lock(mutex_);
    starts_.clear();
}

int SimSystem::AddStartObserver(StartObserver observer) {
    std::lock_guard lock(mutex_);
    observers_[next_observer_] = std::move(observer);
    // Ids start at 1 and are never reused. Removing an unknown id does nothing.
    return next_observer_++;
}

void SimSystem::RemoveStartObserver(int id) {
    std::lock_guard lock(mutex_);
    observers_.erase(id);
}

}  // namespace sim
