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

#include "devhub_types.h"

// Device-class values: one per device in queries, combinable as a mask.
constexpr OrvLong DT_VIDEO = 1;
constexpr OrvLong DT_MICROPHONE = 2;
constexpr OrvLong DT_SPEAKER = 4;
constexpr OrvLong DT_HID = 8;

// The camera and microphone objects; their interfaces are declared with
// their behaviour elsewhere, here they are only handed out.
struct IOrvVideoDevice;
struct IOrvMicrophoneDevice;

// The sink a client implements to hear of device changes. Calls arrive on a
// thread of the library, not on the thread that registered the sink.
struct IOrvDeviceManagerEvents {
    virtual OrvResult OnDeviceArrival(OrvLong lDeviceId, OrvLong lDeviceType) = 0;
    virtual OrvResult OnDeviceRemoval(OrvLong lDeviceId, OrvLong lDeviceType) = 0;
    virtual OrvResult OnDevicePnPEvent(OrvLong lDeviceId, OrvLong lDeviceType, OrvLong lEvent) = 0;
    virtual OrvResult OnPowerEvent(OrvLong lFlags) = 0;
    virtual OrvResult OnExtendedEvent(OrvLong lParam1, OrvLong lParam2, OrvLong lParam3, OrvLong lParam4,
                                      OrvLong lParam5) = 0;
    virtual OrvResult OnDeviceListReset() = 0;

protected:
    ~IOrvDeviceManagerEvents() = default;
};

// Device queries and event registration.
struct IOrvDeviceManager {
    virtual OrvResult RegisterEvents(IOrvDeviceManagerEvents* pEvents) = 0;
    virtual OrvResult UnregisterEvents(IOrvDeviceManagerEvents* pEvents) = 0;
    virtual OrvResult Reserved3(OrvLong lParam) = 0;
    virtual OrvResult Reserved6(OrvLong lParam1, OrvLong lParam2) = 0;
    virtual OrvResult GetDeviceCount(OrvLong lDeviceType, OrvLong* plDeviceCount) = 0;
    virtual OrvResult GetDeviceByIndex(OrvLong lDeviceType, OrvLong lDeviceIndex, OrvLong* plDeviceId) = 0;
    virtual OrvResult GetDeviceFriendlyName(OrvLong lDeviceId, OrvWChar* pszFriendlyName,
                                            OrvULong* pdwFriendlyNameWordCount) = 0;
    virtual OrvResult GetDevicePath(OrvLong lDeviceId, OrvWChar* pszDevicePath, OrvULong* pdwDevicePathWordCount) = 0;
    virtual OrvResult GetDeviceType(OrvLong lDeviceId, OrvLong* plDeviceType) = 0;
    virtual OrvResult GetDeviceVidPidRev(OrvLong lDeviceId, OrvULong* pVid, OrvULong* pPid, OrvULong* pRev) = 0;

protected:
    ~IOrvDeviceManager() = default;
};

// Hands out the library's shared objects and takes them back.
struct IOrvDeviceManagerFactory {
    virtual OrvResult Release() = 0;
    virtual OrvResult GetVideoDevice(IOrvVideoDevice** ppDevice) = 0;
    virtual OrvResult ReleaseVideoDevice(IOrvVideoDevice* pDevice) = 0;
    virtual OrvResult GetMicrophoneDevice(IOrvMicrophoneDevice** ppDevice) = 0;
    virtual OrvResult ReleaseMicrophoneDevice(IOrvMicrophoneDevice* pDevice) = 0;
    virtual OrvResult GetDeviceManager(IOrvDeviceManager** ppManager) = 0;
    virtual OrvResult ReleaseDeviceManager(IOrvDeviceManager* pManager) = 0;

protected:
    ~IOrvDeviceManagerFactory() = default;
};

// The library's one export, found by this unadorned name.
extern "C" OrvResult CreateDeviceManagerFactory(IOrvDeviceManagerFactory** ppFactory);
using PFN_CreateDeviceManagerFactory = OrvResult (*)(IOrvDeviceManagerFactory** ppFactory);
constexpr const char* kCreateDeviceManagerFactoryName = "CreateDeviceManagerFactory";
