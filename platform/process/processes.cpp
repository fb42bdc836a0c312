// The current process, opening processes by id and their module paths.
#include "platform/process/processes.h"

#include <unistd.h>

#include "platform/process/process_object.h"
#include "platform/types/wstr.h"

namespace platform::process {

// The flag is set before waiters are woken, so a woken waiter's IsSignalled check already sees the
// process as ended.
void ProcessObject::MarkExited() {
    m_exited = true;
    NotifyWaiters();
}

// The pseudo handle is no registered object, so it is resolved by a fresh lookup of the current
// id. Other handles must be registered ProcessObjects and yield the entry captured when they were
// opened.
std::optional<ProcessEntry> ProcessOfHandle(HANDLE hProcess) {
    if (hProcess == GetCurrentProcess()) return FindProcess(GetCurrentProcessId());
    auto object = LookupKernelObjectAs<ProcessObject>(hProcess);
    if (!object) return std::nullopt;
    return object->entry();
}

}  // namespace platform::process

using platform::process::ProcessObject;

namespace {

// The only rights a non-system account may hold on another account's process.
constexpr DWORD kOtherAccountAccess = PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE;

// Empty when the exe link cannot be read; callers treat that as access denied.
std::u16string ReadHostImage(DWORD pid) {
    char target[4096];
    const std::string link = "/proc/" + std::to_string(pid) + "/exe";
    const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
    return length > 0 ? to_wide(std::string_view(target, static_cast<size_t>(length))) : std::u16string();
}

}  // namespace

// INVALID_HANDLE_VALUE doubles as the pseudo handle; every comparison with GetCurrentProcess() in
// this file treats it as the calling process.
HANDLE GetCurrentProcess() { return INVALID_HANDLE_VALUE; }

DWORD GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

// The inherit flag is ignored.
HANDLE OpenProcess(DWORD dwDesiredAccess, BOOL, DWORD dwProcessId) {
    auto entry = platform::process::FindProcess(dwProcessId);
    if (!entry) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const std::uint32_t self = platform::process::CurrentUid();
    // For example, uid 1000 opening a uid 0 process with PROCESS_QUERY_INFORMATION (0x400) is
    // refused, since that bit lies outside kOtherAccountAccess. PROCESS_QUERY_LIMITED_INFORMATION
    // | SYNCHRONIZE alone passes. The system account and same-account opens are not limited.
    if (self != 0 && entry->uid != self && (dwDesiredAccess & ~kOtherAccountAccess) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    // The access is stored as asked, and GetModuleFileNameExW checks it later.
    HANDLE handle = RegisterKernelObject(std::make_shared<ProcessObject>(std::move(*entry), dwDesiredAccess));
    SetLastError(handle ? ERROR_SUCCESS : ERROR_NOT_ENOUGH_MEMORY);
    return handle;
}

DWORD GetModuleFileNameExW(HANDLE hProcess, HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    std::u16string image;
    // On the pseudo handle neither the access rights nor hModule are checked.
    if (hProcess == GetCurrentProcess()) {
        image = ReadHostImage(GetCurrentProcessId());
    } else {
        auto object = LookupKernelObjectAs<ProcessObject>(hProcess);
        if (!object || hModule != nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
        constexpr DWORD kNeeded = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
        if ((object->access() & kNeeded) != kNeeded) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
        // Liveness is checked again at call time. The exited flag covers processes the platform
        // reaped, and the fresh lookup covers any other process that no longer exists.
        const auto now = platform::process::FindProcess(object->entry().pid);
        if (object->exited() || !now) {
            SetLastError(ERROR_PARTIAL_COPY);
            return 0;
        }
        // Machine processes report their stored path; host processes have their exe link read
        // again now.
        image = now->machine ? now->image : ReadHostImage(now->pid);
    }
    if (image.empty()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (lpFilename == nullptr || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    SetLastError(ERROR_SUCCESS);
    // The test shows truncation: nSize 5 copies 4 characters plus a terminator and returns 4.
    return static_cast<DWORD>(wstr_copy(lpFilename, nSize, image));
}

// The last error is left untouched on success.
DWORD GetProcessId(HANDLE Process) {
    const auto entry = platform::process::ProcessOfHandle(Process);
    if (!entry) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    return entry->pid;
}
