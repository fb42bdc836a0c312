// The handles of open wave and mixer devices: values that are never reused
// and never look like a device number (numbers stay below kFirstHandle), so a
// call that takes either can tell them apart. Platform-internal.
#pragma once

#include <memory>

#include "platform/types/wintypes.h"

namespace platform::wave {

constexpr UINT_PTR kFirstHandle = 0x10000;

class OpenDevice {
public:
    virtual ~OpenDevice() = default;
};

// A new handle for the object. Any thread.
HANDLE AddOpenHandle(std::shared_ptr<OpenDevice> device);
// The object behind a handle (null when it is not open or of another kind).
template <typename T>
std::shared_ptr<T> FindOpenHandle(HANDLE handle);
std::shared_ptr<OpenDevice> FindOpenDevice(HANDLE handle);
void RemoveOpenHandle(HANDLE handle);
bool IsHandleValue(UINT_PTR value);

template <typename T>
std::shared_ptr<T> FindOpenHandle(HANDLE handle) {
    return std::dynamic_pointer_cast<T>(FindOpenDevice(handle));
}

}  // namespace platform::wave
