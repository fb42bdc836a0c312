// The simulated machine's operating-system side: its version and folders
// as the scenario's "machine" line sets them, the files the maker's
// software installed (the effect libraries, the page program), the programs
// that hold cameras as processes of their own, and the programs started on
// the machine (recorded; only the page program is known).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine_system.h"

namespace sim {

class Machine;

// The process id of the program called name that holds a camera: the same
// for the same name, at or above kFirstMachineProcessId.
DWORD HolderProcessId(std::string_view name);
// A host account that is not the one this process runs under (for a holder
// under another account).
std::uint32_t OtherAccountUid();

class SimSystem final : public platform::machine::MachineSystem {
public:
    using ProgramStart = platform::machine::ProgramStart;
    using StartObserver = std::function<void(const ProgramStart&)>;

    explicit SimSystem(Machine& machine) : machine_(machine) {}

    void Version(DWORD* major, DWORD* minor, DWORD* build) override;
    DWORD Folder(platform::machine::SystemFolder folder, std::u16string* path) override;
    bool PathExists(std::u16string_view path, bool* is_folder) override;
    // The page program (when installed) records its start with its
    // parameters and ends at once; observers hear of it on this thread.
    DWORD StartProgram(std::u16string_view path, std::u16string_view parameters, DWORD* pid) override;
    // One process per program that holds a camera with a machine process id.
    std::vector<platform::machine::MachineProcess> Processes() override;

    // Programs started since the machine began (or since ClearStarts).
    std::vector<ProgramStart> Starts();
    void ClearStarts();
    // Observers (the devices window shows the page program's window).
    int AddStartObserver(StartObserver observer);
    void RemoveStartObserver(int id);

private:
    Machine& machine_;
    std::mutex mutex_;
    std::vector<ProgramStart> starts_;
    std::map<int, StartObserver> observers_;
    int next_observer_ = 1;
    DWORD next_program_pid_ = platform::machine::kFirstMachineProcessId + 0x08000000;
};

}  // namespace sim
