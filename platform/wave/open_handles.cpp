/*
 * Keeps one process-wide, mutex-guarded map from handle values to the open device objects behind
 * them. AddOpenHandle gives out ever-growing values, FindOpenDevice looks one up, and
 * RemoveOpenHandle drops it. Because each value starts at kFirstHandle, IsHandleValue can tell it
 * from a device number.
 */
#include "platform/wave/open_handles.h"

#include <map>
#include <mutex>

namespace platform::wave {
namespace {

struct Handles {
    std::mutex mutex;
    std::map<UINT_PTR, std::shared_ptr<OpenDevice>> open;
    UINT_PTR next = kFirstHandle;
};

Handles& TheHandles() {
    // The object is never deleted, so handles can still be looked up and removed while other
    // statics are destroyed at exit.
    static Handles* handles = new Handles;  // devices may still be closed by statics at exit
    return *handles;
}

}  // namespace

HANDLE AddOpenHandle(std::shared_ptr<OpenDevice> device) {
    Handles& handles = TheHandles();
    std::lock_guard lock(handles.mutex);
    const UINT_PTR value = handles.next;
    // Each value is 0x10 above the last: 0x10000, 0x10010, 0x10020, so a closed handle's value is
    // not given out again.
    handles.next += 0x10;
    handles.open.emplace(value, std::move(device));
    return reinterpret_cast<HANDLE>(value);
}

std::shared_ptr<OpenDevice> FindOpenDevice(HANDLE handle) {
    Handles& handles = TheHandles();
    std::lock_guard lock(handles.mutex);
    auto found = handles.open.find(reinterpret_cast<UINT_PTR>(handle));
    return found == handles.open.end() ? nullptr : found->second;
}

void RemoveOpenHandle(HANDLE handle) {
    // Declared before the lock, so it is destroyed after the lock is released; the device's
    // destructor then runs without holding the mutex.
    std::shared_ptr<OpenDevice> closing;  // destroyed outside the lock
    Handles& handles = TheHandles();
    std::lock_guard lock(handles.mutex);
    auto found = handles.open.find(reinterpret_cast<UINT_PTR>(handle));
    if (found == handles.open.end()) return;
    closing = std::move(found->second);
    handles.open.erase(found);
}

bool IsHandleValue(UINT_PTR value) { return value >= kFirstHandle; }

}  // namespace platform::wave
