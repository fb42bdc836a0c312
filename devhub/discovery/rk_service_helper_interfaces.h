// The service helper's faces: what the core device manager calls on it, and
// what it calls back on the core when the device list image changes.
#pragma once

#include "platform/types/wintypes.h"

// Implemented by the core device manager. Calls arrive on the thread that
// initialised the helper (the client thread).
class IRKSericeHelperCallback {
public:
    // Kept for compatibility; the helper never calls them.
    virtual HRESULT Reserved0() = 0;
    virtual HRESULT Reserved1() = 0;
    // A new device list image is current. pImage stays valid at least until
    // it is given back with ReleaseSharedMemory (when it was obtained through
    // GetSharedMemory) or until the next call of this operation.
    // bResetMap is TRUE when every device was numbered anew (power resume).
    virtual HRESULT OnSharedMemoryChanged(void* pImage, BOOL bResetMap) = 0;

protected:
    ~IRKSericeHelperCallback() = default;
};

// Owns the device explorer and publishes its devices as a device list image
// (device_list_image.h). Initialize, Uninitialize and Release run on the
// client thread, which must dispatch window messages; GetSharedMemory and
// ReleaseSharedMemory may be called from any thread.
class IRKSericeHelper {
public:
    // Creates the explorer's window, starts monitoring and enumerates. The
    // callback is borrowed. S_OK also when already initialised.
    virtual HRESULT Initialize(IRKSericeHelperCallback* pCallback, BOOL bMonitorAllInterfaces) = 0;
    virtual HRESULT Uninitialize() = 0;
    // Deletes the helper in any state.
    virtual HRESULT Release() = 0;
    // *ppImage = the current image (null when there is none), S_OK. The image
    // stays readable until the caller gives it back with ReleaseSharedMemory,
    // even if a newer image replaces it meanwhile; the helper keeps owning it.
    virtual HRESULT GetSharedMemory(void** ppImage) = 0;
    // Gives back an image obtained from GetSharedMemory. S_OK.
    virtual HRESULT ReleaseSharedMemory(void* pImage) = 0;

protected:
    ~IRKSericeHelper() = default;
};
