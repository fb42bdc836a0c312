// The process-wide handle table of kernel objects and CloseHandle.
#include <mutex>
#include <unordered_map>

#include "platform/sync/kernel_object.h"
#include "platform/sync/priority_inheritance.h"
#include "platform/sync/synch.h"

namespace {

// Handle values count up in steps of four and are never handed out twice, so
// a stale handle can only ever miss, never name a newer object. Every wait
// looks its handles up here, real-time threads too.
struct KernelObjectTable {
    KernelObjectTable() { platform::sync::InheritPriority(mutex); }
    std::mutex mutex;
    std::unordered_map<ULONG_PTR, std::shared_ptr<KernelObject>> objects;
    ULONG_PTR next_value = 0x1000;
};

KernelObjectTable& Table() {
    static KernelObjectTable* table = new KernelObjectTable;
    return *table;
}

ULONG_PTR ValueOf(HANDLE handle) { return reinterpret_cast<ULONG_PTR>(handle); }

}  // namespace

HANDLE RegisterKernelObject(std::shared_ptr<KernelObject> object) {
    if (!object) return nullptr;
    KernelObjectTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    ULONG_PTR value = table.next_value;
    table.next_value += 4;
    table.objects.emplace(value, std::move(object));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<KernelObject> LookupKernelObject(HANDLE handle) {
    KernelObjectTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto it = table.objects.find(ValueOf(handle));
    return it == table.objects.end() ? nullptr : it->second;
}

BOOL GetProcessHandleCount(HANDLE hProcess, DWORD* pdwHandleCount) {
    // INVALID_HANDLE_VALUE is what GetCurrentProcess answers.
    if (hProcess != INVALID_HANDLE_VALUE) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (!pdwHandleCount) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    KernelObjectTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    *pdwHandleCount = static_cast<DWORD>(table.objects.size());
    return TRUE;
}

BOOL CloseHandle(HANDLE hObject) {
    std::shared_ptr<KernelObject> object;
    {
        KernelObjectTable& table = Table();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.objects.find(ValueOf(hObject));
        if (it != table.objects.end()) {
            object = std::move(it->second);
            table.objects.erase(it);
        }
    }
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // The object may be destroyed here, outside the table lock, since its
    // destructor may itself close or look up handles.
    object.reset();
    return TRUE;
}
