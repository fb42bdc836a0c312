// The contract between the device-manager library and its clients: the one
// export, the factory, the device-manager object and the event sink that a
// client implements. Both sides are built separately and meet at run time,
// so the slot order of every interface below is the binary contract: the
// operations are declared in exactly this order, with no further virtual
// members (no virtual destructor: objects are given back through the
// factory's Release operations, never deleted by the client).
//
// Results are 32-bit HRESULT-style values: 0 success, negative failure.
// Text buffers are 16-bit wide characters followed by the address of a word
// count: on entry the buffer's capacity, on return the copied length.
#pragma once

#include "platform/types/wintypes.h"

// Device-class values: one per device in queries, combinable as a mask.
constexpr LONG DT_VIDEO = 1;
constexpr LONG DT_MICROPHONE = 2;
constexpr LONG DT_SPEAKER = 4;
constexpr LONG DT_HID = 8;
// In an Initialize mask only: watch every interface class.
constexpr LONG DT_MONITOR_ALL = 0x10;

// The camera and microphone objects; their interfaces are declared with
// their behaviour elsewhere, here they are only handed out.
struct IOrvVideoDevice;
struct IOrvMicrophoneDevice;

// The sink a client implements to hear of device changes. Calls arrive on a
// thread of the library, not on the thread that registered the sink.
struct IOrvDeviceManagerEvents {
    virtual LONG OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) = 0;
    virtual LONG OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) = 0;
    virtual LONG OnDevicePnPEvent(LONG lDeviceId, LONG lDeviceType, LONG lEvent) = 0;
    virtual LONG OnPowerEvent(LONG lFlags) = 0;
    virtual LONG OnExtendedEvent(LONG lParam1, LONG lParam2, LONG lParam3, LONG lParam4, LONG lParam5) = 0;
    virtual LONG OnDeviceListReset() = 0;

protected:
    ~IOrvDeviceManagerEvents() = default;
};

// Device queries and event registration.
struct IOrvDeviceManager {
    virtual LONG RegisterEvents(IOrvDeviceManagerEvents* pEvents) = 0;
    virtual LONG UnregisterEvents(IOrvDeviceManagerEvents* pEvents) = 0;
    virtual LONG Reserved3(LONG lParam) = 0;
    virtual LONG Reserved6(LONG lParam1, LONG lParam2) = 0;
    virtual LONG GetDeviceCount(LONG lDeviceType, LONG* plDeviceCount) = 0;
    virtual LONG GetDeviceByIndex(LONG lDeviceType, LONG lDeviceIndex, LONG* plDeviceId) = 0;
    virtual LONG GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName, ULONG* pdwFriendlyNameWordCount) = 0;
    virtual LONG GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, ULONG* pdwDevicePathWordCount) = 0;
    virtual LONG GetDeviceType(LONG lDeviceId, LONG* plDeviceType) = 0;
    virtual LONG GetDeviceVidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) = 0;

protected:
    ~IOrvDeviceManager() = default;
};

// Hands out the library's shared objects and takes them back.
struct IOrvDeviceManagerFactory {
    virtual LONG Release() = 0;
    virtual LONG GetVideoDevice(IOrvVideoDevice** ppDevice) = 0;
    virtual LONG ReleaseVideoDevice(IOrvVideoDevice* pDevice) = 0;
    virtual LONG GetMicrophoneDevice(IOrvMicrophoneDevice** ppDevice) = 0;
    virtual LONG ReleaseMicrophoneDevice(IOrvMicrophoneDevice* pDevice) = 0;
    virtual LONG GetDeviceManager(IOrvDeviceManager** ppManager) = 0;
    virtual LONG ReleaseDeviceManager(IOrvDeviceManager* pManager) = 0;

protected:
    ~IOrvDeviceManagerFactory() = default;
};

// The library's one export, found by this unadorned name.
extern "C" LONG CreateDeviceManagerFactory(IOrvDeviceManagerFactory** ppFactory);
using PFN_CreateDeviceManagerFactory = LONG (*)(IOrvDeviceManagerFactory** ppFactory);
constexpr const char* kCreateDeviceManagerFactoryName = "CreateDeviceManagerFactory";
