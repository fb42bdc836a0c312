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
//
// What a client must do:
// - Initialise the component runtime (CoInitializeEx, either apartment) on
//   each thread that asks for or calls the camera or the microphone object,
//   before it does. On a thread that has not, GetVideoDevice and
//   GetMicrophoneDevice answer CO_E_NOTINITIALIZED (0x800401F0) and hand
//   out nothing. The factory and the device-manager object do not need it.
// - Dispatch window messages on the thread that made the library's first
//   request of the factory: it owns the library's hidden windows, and
//   events are delivered through them.
//
// Threads:
// - The factory, the device-manager object and the microphone object may be
//   called from several threads at once. The camera object takes one thread
//   at a time: a client that calls it from several threads serialises its
//   calls itself.
// - Every call of the export is a client of its own and gets the same
//   factory; each client gives it back with Release. The objects a client
//   still holds live on until the last client has released the factory.
// - A sink may give its object back (and release the factory) from inside
//   its call; the object stops calling sinks at once and goes when the call
//   has returned. Giving an object back on another thread while one of its
//   sinks runs waits for that call to end, so a sink must not wait for a
//   thread that gives back its object.
#pragma once

#include "devhub_types.h"

// Device-class values: one per device in queries, combinable as a mask.
constexpr OrvLong DT_VIDEO = 1;
constexpr OrvLong DT_MICROPHONE = 2;
constexpr OrvLong DT_SPEAKER = 4;
constexpr OrvLong DT_HID = 8;

// Properties of a microphone (the prop argument of the microphone object's
// property operations). Volumes are 0 to 65535 (a full-scale endpoint
// volume reads 65536), mutes and the two switches 0 or 1, the energy (the
// microphone's level while its events are enabled) 0 to 65535.
constexpr OrvLong RK_MDP_PRODUCT_ID = 0;
constexpr OrvLong RK_MDP_VENDOR_ID = 1;
constexpr OrvLong RK_MDP_REVISION = 2;
constexpr OrvLong RK_MDP_VOLUME = 3;
constexpr OrvLong RK_MDP_ENERGY = 4;
constexpr OrvLong RK_MDP_MUTE = 5;
constexpr OrvLong RK_MDP_AEC = 6;  // echo cancellation
constexpr OrvLong RK_MDP_NC = 7;   // noise cancellation

// Property access types.
constexpr OrvLong RK_PROPERTY_NOT_AVAILABLE = -1;
constexpr OrvLong RK_PROPERTY_READ_WRITE = 0;
constexpr OrvLong RK_PROPERTY_READ_ONLY = 1;
constexpr OrvLong RK_PROPERTY_WRITE_ONLY = 2;

// The sink a client of the microphone object implements. Calls arrive on a
// thread of the library: arrivals, removals, echo, noise and energy on the
// thread that first registered with the object (while it dispatches window
// messages), volume and mute on the thread that first read or wrote them.
struct IMicrophoneDeviceManagerCallback {
    virtual void OnDevicePropertyChanged(OrvLong lDeviceId, OrvLong prop, OrvLong value) = 0;
    virtual void OnDeviceArrival(OrvLong lDeviceId) = 0;
    virtual void OnDeviceRemoval(OrvLong lDeviceId) = 0;

protected:
    ~IMicrophoneDeviceManagerCallback() = default;
};

// The microphone object: microphones by index and ID, their properties, and
// events of their changes. Every operation answers 0 or -1. Until the first
// RegisterCallback only RegisterCallback, UnregisterCallback and
// GetDeviceVidPidRev work. Unregister every sink before giving the object
// back; once the last client has given it back, its recording and its
// watch over volume and mute stop. Several threads may call it at once.
struct IOrvMicrophoneDevice {
    virtual OrvResult RegisterCallback(IMicrophoneDeviceManagerCallback* pSink) = 0;
    virtual OrvResult UnregisterCallback(IMicrophoneDeviceManagerCallback* pSink) = 0;
    virtual OrvResult GetDeviceCount(OrvLong* plDeviceCount) = 0;
    virtual OrvResult GetDeviceByIndex(OrvLong lDeviceIndex, OrvLong* plDeviceId) = 0;
    virtual OrvResult GetDeviceVidPidRev(OrvLong lDeviceId, OrvULong* pVid, OrvULong* pPid, OrvULong* pRev) = 0;
    virtual OrvResult GetDeviceFriendlyName(OrvLong lDeviceId, OrvWChar* pszFriendlyName,
                                            OrvULong* pdwFriendlyNameWordCount) = 0;
    virtual OrvResult GetDevicePath(OrvLong lDeviceId, OrvWChar* pszDevicePath, OrvULong* pdwDevicePathWordCount) = 0;
    virtual OrvResult GetDevicePropertyAccessType(OrvLong lDeviceId, OrvLong prop, OrvLong* plPropertyAccessType) = 0;
    virtual OrvResult GetDevicePropertyAttributes(OrvLong lDeviceId, OrvLong prop, OrvLong* plMin, OrvLong* plMax,
                                                  OrvLong* plStep, OrvLong* plDefault) = 0;
    virtual OrvResult GetDeviceLONGProperty(OrvLong lDeviceId, OrvLong prop, OrvLong* plValue) = 0;
    virtual OrvResult SetDeviceLONGProperty(OrvLong lDeviceId, OrvLong prop, OrvLong lValue) = 0;
    // Energy events flow while the microphone records (RK_MDP_ENERGY).
    virtual OrvResult EnableDevicePropertyEvents(OrvLong lDeviceId, OrvLong prop) = 0;
    virtual OrvResult DisableDevicePropertyEvents(OrvLong lDeviceId, OrvLong prop) = 0;
    virtual OrvResult GetDefaultDevice(OrvLong* plDeviceId) = 0;
    virtual OrvResult Reserved(OrvLong lValue) = 0;

protected:
    ~IOrvMicrophoneDevice() = default;
};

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

// ---- The camera object ----------------------------------------------------

// One enabled camera event, as EnableDevicePropertyEvents hands it out and
// DisableDevicePropertyEvents takes it back; opaque to clients.
class CKsEventListener;

// The sink of camera events a client implements. Calls arrive on the thread
// that made the library's first request, while it dispatches window
// messages. Results are not looked at.
struct IVideoDeviceManagerCallback {
    // A camera event of eventType 9 (the camera's change events) with the
    // event id it was enabled with; lReserved is 0.
    virtual OrvResult OnDevicePropertyEvent(OrvLong lDeviceId, OrvLong lEventType, OrvLong lEventId,
                                            OrvLong lReserved) = 0;
    virtual OrvResult OnDeviceArrival(OrvLong lDeviceId) = 0;
    virtual OrvResult OnDeviceRemoval(OrvLong lDeviceId) = 0;
    virtual OrvResult OnDeviceListReset() = 0;

protected:
    ~IVideoDeviceManagerCallback() = default;
};

// Camera control: cameras listed, their properties read and written by
// category and property number, camera events, property pages, the head
// moved. Results are 0 or -1 (exceptions: GetDriverVersion answers 0 without
// a core, GetPackedSetting and SetPackedSetting may answer E_FAIL,
// IsProcessOfCurrentUser passes its inner result on). Register a sink
// first: until the first RegisterCallback every camera operation answers -1.
// One client thread at a time (see the top of this file).
struct IOrvVideoDevice {
    virtual OrvResult RegisterCallback(IVideoDeviceManagerCallback* pSink) = 0;
    virtual OrvResult UnregisterCallback(IVideoDeviceManagerCallback* pSink) = 0;
    virtual OrvResult GetDriverVersion(OrvLong lDeviceId, OrvULong* pValue1, OrvULong* pValue2, OrvULong* pValue3,
                                       OrvULong* pValue4) = 0;
    virtual OrvResult GetDeviceCount(OrvLong* plDeviceCount) = 0;
    virtual OrvResult GetDeviceByIndex(OrvLong lDeviceIndex, OrvLong* plDeviceId) = 0;
    virtual OrvResult GetDeviceVidPidRev(OrvLong lDeviceId, OrvULong* pVid, OrvULong* pPid, OrvULong* pRev) = 0;
    virtual OrvResult GetDeliveredFrameCount(OrvLong lDeviceId, OrvLong* plCount) = 0;
    virtual OrvResult GetKsProperty(OrvLong lDeviceId, const OrvGuid* pSet, OrvULong ulPropertyId, void* pBuffer,
                                    OrvULong ulSize, OrvULong* pulReturned) = 0;
    virtual OrvResult IsUvcDevice(OrvLong lDeviceId, OrvByte* pbIsUvc) = 0;
    virtual OrvResult GetDeviceType(OrvLong lDeviceId, OrvLong* plDeviceType) = 0;
    virtual OrvResult GetDeviceFriendlyName(OrvLong lDeviceId, OrvWChar* pszFriendlyName,
                                            OrvULong* pdwFriendlyNameWordCount) = 0;
    virtual OrvResult GetDevicePath(OrvLong lDeviceId, OrvWChar* pszDevicePath, OrvULong* pdwDevicePathWordCount) = 0;
    // Access: -1 not available, 0 read and write, 1 read only, 2 write only.
    virtual OrvResult GetDevicePropertyAccessType(OrvLong lDeviceId, OrvLong lCategory, OrvLong lProperty,
                                                  OrvLong* plType) = 0;
    virtual OrvResult IsDevicePropertySetSupported(OrvLong lDeviceId, OrvLong lCategory, OrvByte* pbSupported) = 0;
    virtual OrvResult IsDevicePropertySupported(OrvLong lDeviceId, OrvLong lCategory, OrvLong lProperty,
                                                OrvByte* pbSupported) = 0;
    virtual OrvResult GetDevicePropertyAttributes(OrvLong lDeviceId, OrvLong lCategory, OrvLong lProperty,
                                                  OrvLong* plMin, OrvLong* plMax, OrvLong* plStep,
                                                  OrvLong* plDefault) = 0;
    virtual OrvResult GetDeviceLONGProperty(OrvLong lDeviceId, OrvLong lCategory, OrvLong lProperty,
                                            OrvLong* plValue) = 0;
    virtual OrvResult SetDeviceLONGProperty(OrvLong lDeviceId, OrvLong lCategory, OrvLong lProperty,
                                            OrvLong lValue) = 0;
    virtual OrvResult EnableDevicePropertyEvents(OrvLong lDeviceId, OrvLong lEventType, OrvLong lEventId,
                                                 CKsEventListener** ppListener) = 0;
    virtual OrvResult DisableDevicePropertyEvents(OrvLong lDeviceId, CKsEventListener* pListener) = 0;
    virtual OrvResult GetDeviceOwnerApplication(OrvLong lDeviceId, OrvByte* pbInUse, OrvULong* pdwProcessId,
                                                OrvWChar* pszAppName, OrvULong* pdwAppNameCount,
                                                OrvWChar* pszAppPath, OrvULong* pdwAppPathCount) = 0;
    virtual OrvResult GetCameraControl(OrvLong lDeviceId, OrvULong ulProperty, OrvLong* plValue, OrvULong* pulFlags,
                                       OrvULong* pulCapabilities) = 0;
    virtual OrvResult SetCameraControl(OrvLong lDeviceId, OrvULong ulProperty, OrvLong lValue,
                                       OrvULong ulFlags) = 0;
    virtual OrvResult ShowPropertyPages(OrvLong lDeviceId) = 0;
    virtual OrvResult IsEffectAvailable(OrvLong lDeviceId, const OrvWChar* pszEffectName, OrvLong lReserved,
                                        OrvByte* pbAvailable) = 0;
    virtual OrvResult GetPackedSettingDefault(OrvLong lDeviceId, OrvLong* plByte0, OrvLong* plByte1,
                                              OrvLong* plByte2) = 0;
    virtual OrvResult GetPackedSetting(OrvLong lDeviceId, OrvLong* plByte0, OrvLong* plByte1, OrvLong* plByte2) = 0;
    virtual OrvResult SetPackedSetting(OrvLong lDeviceId, OrvLong lByte0, OrvLong lByte1, OrvLong lByte2) = 0;
    virtual OrvResult GetDeviceStatus(OrvLong lDeviceId, OrvLong* plWord7, OrvLong* plWord8, OrvByte* pbByte2) = 0;
    virtual OrvResult IsProcessOfCurrentUser(OrvULong dwProcessId, OrvByte* pbResult) = 0;
    virtual OrvResult IsPanTiltSupported(OrvLong lDeviceId, OrvByte* pbSupported) = 0;
    // Direction 1 pan +, 2 pan -, 3 tilt +, 4 tilt - (a short pulse each),
    // 5 the maker's motor command.
    virtual OrvResult MoveCamera(OrvLong lDeviceId, OrvLong lDirection) = 0;
    virtual OrvResult IsPackedSettingSupported(OrvLong lDeviceId, OrvByte* pbSupported) = 0;
    virtual OrvResult IsPackedSettingV2Supported(OrvLong lDeviceId, OrvByte* pbSupported) = 0;

protected:
    ~IOrvVideoDevice() = default;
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
