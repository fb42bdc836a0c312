// The outside video component "lensview.dll" as the camera test calls it:
// its class and interface identifiers and the operations used, each in the
// place the component's binary interface fixes. Slots 0 to 2 are IUnknown's,
// 3 to 6 IDispatch's (never called here), the operations follow.
#pragma once

#include "platform/com/oleauto.h"
#include "platform/windows/winuser.h"

inline constexpr const char16_t* kLensViewLibrary = u"lensview.dll";

inline constexpr CLSID CLSID_LensDeviceList = {0x5DBA17C0, 0x8DE2, 0x4270, {0x92, 0x1D, 0xC5, 0x70, 0x12, 0x94, 0x88, 0xAE}};
inline constexpr IID IID_ILensDeviceList = {0xC288B37D, 0x2FA1, 0x40EE, {0xA7, 0x85, 0xDE, 0x82, 0xED, 0xC4, 0xCC, 0xAA}};
inline constexpr CLSID CLSID_LensPreview = {0x2F7943D3, 0xE83D, 0x417D, {0xA7, 0x84, 0x3F, 0x9A, 0xF0, 0x70, 0x16, 0x60}};
inline constexpr IID IID_ILensPreview = {0x23A5570A, 0x4D2B, 0x43AE, {0xA4, 0x5F, 0xF8, 0xA7, 0xEA, 0x3A, 0x95, 0x12}};
// The camera's dispatch event interface.
inline constexpr IID DIID__IVideoEvents = {0xCEE18F0A, 0xC0A5, 0x4F61, {0x89, 0x3E, 0x9E, 0xF9, 0x14, 0x75, 0xF8, 0x6E}};

struct ILensVideoDevice;

struct ILensDeviceList : IDispatch {
    virtual HRESULT GetCount(LONG* plCount) = 0;                                                         // 7
    virtual HRESULT GetItem(LONG lIndex, BSTR* pbstrName, BSTR* pbstrDevicePath, LONG* plUnused) = 0;  // 8
    virtual HRESULT OpenDevice(BSTR bstrDevicePath, ILensVideoDevice** ppDevice) = 0;                    // 9

protected:
    ~ILensDeviceList() = default;
};

struct ILensVideoDevice : IDispatch {
    virtual HRESULT SetFormat(LONG lWidth, LONG lHeight, LONG lFramesPerSecond) = 0;  // 7
    virtual HRESULT Unused8() = 0;
    virtual HRESULT Unused9() = 0;
    virtual HRESULT Unused10() = 0;
    virtual HRESULT Start() = 0;  // 11

protected:
    ~ILensVideoDevice() = default;
};

struct ILensPreview : IDispatch {
    virtual HRESULT Attach(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, LONG lUnused1, LONG lUnused2,
                           ILensVideoDevice* pDevice) = 0;  // 7
    virtual HRESULT Initialize() = 0;                       // 8
    virtual HRESULT SetOption(LONG lOption) = 0;            // 9

protected:
    ~ILensPreview() = default;
};
