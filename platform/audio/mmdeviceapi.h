// Audio endpoints: the enumerator lists the machine's render and capture
// endpoints (one per direction of each audio device), tells registered
// clients when endpoints come, go or change state, and hands out endpoints
// by ID. An endpoint activates the audio client of platform/audio/
// audioclient.h. Create the enumerator with CoCreateInstance(
// CLSID_MMDeviceEnumerator, ..., IMMDeviceEnumerator::kIID, ...) after
// CoInitializeEx; its objects may be used from any thread.
//
// Endpoint IDs are stable for a device: "{0.0.0.00000000}.{guid}" for a
// render endpoint, "{0.0.1.00000000}.{guid}" for a capture endpoint.
#pragma once

#include "platform/com/property_store.h"

enum EDataFlow { eRender = 0, eCapture = 1, eAll = 2 };
enum ERole { eConsole = 0, eMultimedia = 1, eCommunications = 2 };

constexpr DWORD DEVICE_STATE_ACTIVE = 0x1;
constexpr DWORD DEVICE_STATE_DISABLED = 0x2;
constexpr DWORD DEVICE_STATE_NOTPRESENT = 0x4;  // its device is not plugged in
constexpr DWORD DEVICE_STATE_UNPLUGGED = 0x8;
constexpr DWORD DEVICE_STATEMASK_ALL = 0xF;

constexpr HRESULT E_NOTFOUND = HRESULT_FROM_WIN32(ERROR_NOT_FOUND);

// "Speakers (Auditron MX7700 Speakerphone)", "Microphone (...)".
constexpr PROPERTYKEY PKEY_Device_FriendlyName = {
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 14};
// "Speakers", "Microphone".
constexpr PROPERTYKEY PKEY_Device_DeviceDesc = {
    {0xA45C254E, 0xDF1C, 0x4EFD, {0x80, 0x20, 0x67, 0xD1, 0x46, 0xA8, 0x50, 0xE0}}, 2};
// The audio device's own name: "Auditron MX7700 Speakerphone".
constexpr PROPERTYKEY PKEY_DeviceInterface_FriendlyName = {
    {0x026E516E, 0xB814, 0x414B, {0x83, 0xCD, 0x85, 0x6D, 0x6F, 0xEF, 0x48, 0x22}}, 2};

// What a client implements to follow the endpoints. Called on the thread
// that reported the device change, without the enumerator's locks; the
// client may call the enumerator from inside.
struct IMMNotificationClient : IUnknown {
    static constexpr IID kIID = {0x7991EEC9, 0x7E89, 0x4D85, {0x83, 0x90, 0x6C, 0x70, 0x3C, 0xEC, 0x60, 0xC0}};

    virtual HRESULT OnDeviceStateChanged(LPCWSTR pwstrDeviceId, DWORD dwNewState) = 0;
    virtual HRESULT OnDeviceAdded(LPCWSTR pwstrDeviceId) = 0;
    virtual HRESULT OnDeviceRemoved(LPCWSTR pwstrDeviceId) = 0;
    virtual HRESULT OnDefaultDeviceChanged(EDataFlow flow, ERole role, LPCWSTR pwstrDefaultDeviceId) = 0;
    virtual HRESULT OnPropertyValueChanged(LPCWSTR pwstrDeviceId, PROPERTYKEY key) = 0;

protected:
    ~IMMNotificationClient() = default;
};

struct IMMDevice : IUnknown {
    static constexpr IID kIID = {0xD666063F, 0x1587, 0x4E43, {0x81, 0xF1, 0xB9, 0x48, 0xE8, 0x07, 0x36, 0x3F}};

    // IAudioClient or IAudioEndpointVolume (E_NOINTERFACE for others);
    // AUDCLNT_E_DEVICE_INVALIDATED when the endpoint is not active.
    virtual HRESULT Activate(REFIID iid, DWORD dwClsCtx, PROPVARIANT* pActivationParams, void** ppInterface) = 0;
    // Read-only: PKEY_Device_FriendlyName, PKEY_Device_DeviceDesc,
    // PKEY_DeviceInterface_FriendlyName.
    virtual HRESULT OpenPropertyStore(DWORD stgmAccess, IPropertyStore** ppProperties) = 0;
    // The ID in task memory (the caller frees it).
    virtual HRESULT GetId(LPWSTR* ppstrId) = 0;
    virtual HRESULT GetState(DWORD* pdwState) = 0;

protected:
    ~IMMDevice() = default;
};

// A snapshot: it keeps the endpoints it was made with.
struct IMMDeviceCollection : IUnknown {
    static constexpr IID kIID = {0x0BD7A1BE, 0x7A1A, 0x44DB, {0x83, 0x97, 0xCC, 0x53, 0x92, 0x38, 0x7B, 0x5E}};

    virtual HRESULT GetCount(UINT* pcDevices) = 0;
    // E_INVALIDARG for an index beyond the count (and *ppDevice null).
    virtual HRESULT Item(UINT nDevice, IMMDevice** ppDevice) = 0;

protected:
    ~IMMDeviceCollection() = default;
};

struct IMMDeviceEnumerator : IUnknown {
    static constexpr IID kIID = {0xA95664D2, 0x9614, 0x4F35, {0xA7, 0x46, 0xDE, 0x8D, 0xB6, 0x36, 0x17, 0xE6}};

    // The endpoints of the flow (eAll: both) whose state is in the mask, in
    // the machine's device order, render before capture.
    virtual HRESULT EnumAudioEndpoints(EDataFlow dataFlow, DWORD dwStateMask, IMMDeviceCollection** ppDevices) = 0;
    // The active endpoint sounds go to (or come from) by default: on-board
    // audio before USB devices. E_NOTFOUND when the flow has none.
    virtual HRESULT GetDefaultAudioEndpoint(EDataFlow dataFlow, ERole role, IMMDevice** ppEndpoint) = 0;
    // Any endpoint the machine knows, whatever its state; E_NOTFOUND
    // otherwise.
    virtual HRESULT GetDevice(LPCWSTR pwstrId, IMMDevice** ppDevice) = 0;
    // The enumerator holds a reference on each client until it is
    // unregistered (E_NOTFOUND for one it does not hold).
    virtual HRESULT RegisterEndpointNotificationCallback(IMMNotificationClient* pClient) = 0;
    virtual HRESULT UnregisterEndpointNotificationCallback(IMMNotificationClient* pClient) = 0;

protected:
    ~IMMDeviceEnumerator() = default;
};

constexpr CLSID CLSID_MMDeviceEnumerator = {0xBCDE0395, 0xE52F, 0x467C, {0x8E, 0x3D, 0xC4, 0x57, 0x92, 0x91, 0x69, 0x2E}};
inline constexpr IID IID_IMMDeviceEnumerator = IMMDeviceEnumerator::kIID;
inline constexpr IID IID_IMMDevice = IMMDevice::kIID;
inline constexpr IID IID_IMMNotificationClient = IMMNotificationClient::kIID;
