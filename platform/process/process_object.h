// The kernel object a process handle names, for the platform's services:
// which process, with what access, and (for a process the platform started
// itself) whether it has ended.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/process/process_table.h"
#include "platform/sync/kernel_object.h"

namespace platform::process {

class ProcessObject final : public WaitableObject {
public:
    ProcessObject(ProcessEntry entry, DWORD access) : m_entry(std::move(entry)), m_access(access) {}

    const ProcessEntry& entry() const { return m_entry; }
    DWORD access() const { return m_access; }

    // Signalled once the process has ended (known for processes the
    // platform started and reaps).
    bool TryAcquire(DWORD thread_id) override { return IsSignalled(thread_id); }
    bool IsSignalled(DWORD) const override { return m_exited.load(); }
    void MarkExited();
    bool exited() const { return m_exited.load(); }

private:
    const ProcessEntry m_entry;
    const DWORD m_access;
    std::atomic<bool> m_exited{false};
};

// The process a handle names (the pseudo handle of GetCurrentProcess
// included): its entry, or nothing for a handle that is not a process.
std::optional<ProcessEntry> ProcessOfHandle(HANDLE hProcess);

// Starts a host program directly, never through a shell: argv is the path
// and, when not empty, the parameter text as one argument. ERROR_SUCCESS
// with a process handle (PROCESS_QUERY_INFORMATION | SYNCHRONIZE) when
// wanted, else the error. The child is always reaped, whether or not the
// handle is kept or waited for.
DWORD StartHostProgram(const std::u16string& path, const std::u16string& parameters, HANDLE* phProcess);

// A process handle for a process of the machine the machine just started.
HANDLE MachineProcessHandle(DWORD pid);

}  // namespace platform::process
