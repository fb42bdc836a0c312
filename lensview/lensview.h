// The video component's interfaces as it publishes them: a device list that
// opens cameras, a camera that streams pictures and raises _IVideoEvents,
// and a preview that draws a camera's pictures into a window. All three are
// dual interfaces: after IUnknown come the four places of IDispatch, then
// the operations in the order below, which is their binary contract. The
// interfaces are declared at global scope under their published names, as
// every client's own declaration of them is.
#pragma once

#include "platform/com/oleauto.h"
#include "platform/windows/winuser.h"

struct ILensVideoDevice;

namespace lensview {

inline constexpr CLSID CLSID_LensDeviceList = {0x5DBA17C0, 0x8DE2, 0x4270, {0x92, 0x1D, 0xC5, 0x70, 0x12, 0x94, 0x88, 0xAE}};
inline constexpr CLSID CLSID_LensPreview = {0x2F7943D3, 0xE83D, 0x417D, {0xA7, 0x84, 0x3F, 0x9A, 0xF0, 0x70, 0x16, 0x60}};
// The dispatch event interface of a camera.
inline constexpr IID DIID__IVideoEvents = {0xCEE18F0A, 0xC0A5, 0x4F61, {0x89, 0x3E, 0x9E, 0xF9, 0x14, 0x75, 0xF8, 0x6E}};
// Event 1's argument.
enum VideoEventCode : ULONG {
    kVideoPictureStarted = 1,  // the first picture of a Start arrived
    kVideoDeviceLost = 2,      // the camera went away or failed; pictures stopped
};
inline constexpr DISPID kVideoEventDispid = 1;

}  // namespace lensview

// Every video capture device of the machine, as listed when the list was made.
struct ILensDeviceList : IDispatch {
    static constexpr IID kIID = {0xC288B37D, 0x2FA1, 0x40EE, {0xA7, 0x85, 0xDE, 0x82, 0xED, 0xC4, 0xCC, 0xAA}};

    virtual HRESULT GetCount(LONG* plCount) = 0;
    // The device's friendly name and interface path (new strings the caller
    // frees); *plReserved is 0. E_INVALIDARG for an index outside the list.
    virtual HRESULT GetItem(LONG lIndex, BSTR* pbstrName, BSTR* pbstrDevicePath, LONG* plReserved) = 0;
    // Opens the device with that interface path (case ignored).
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND) when no present device has it.
    virtual HRESULT OpenDevice(BSTR bstrDevicePath, ILensVideoDevice** ppDevice) = 0;

protected:
    ~ILensDeviceList() = default;
};

// An opened camera. Raises _IVideoEvents event 1 (one VT_UI4 argument, a
// VideoEventCode) to sinks advised through IConnectionPointContainer, on the
// thread that opened it (which must be in a single-threaded apartment for
// events to arrive).
struct ILensVideoDevice : IDispatch {
    static constexpr IID kIID = {0x8E0C55A2, 0x7D43, 0x4B9E, {0xB1, 0x26, 0x3A, 0x90, 0x5C, 0xE7, 0x14, 0x6D}};

    // The picture format of the next Start (default 640 x 360 at 30).
    virtual HRESULT SetFormat(LONG lWidth, LONG lHeight, LONG lFramesPerSecond) = 0;
    virtual HRESULT GetFormat(LONG* plWidth, LONG* plHeight, LONG* plFramesPerSecond) = 0;
    // Pictures received since the camera was opened.
    virtual HRESULT GetFrameCount(LONG* plFrames) = 0;
    // Ends the pictures; S_FALSE when none were running.
    virtual HRESULT Stop() = 0;
    // S_OK (exactly) when pictures run; S_FALSE when they already did;
    // HRESULT_FROM_WIN32(ERROR_BUSY) when another program holds the camera;
    // other failures of the device otherwise.
    virtual HRESULT Start() = 0;

protected:
    ~ILensVideoDevice() = default;
};

// Draws a camera's pictures into a window, from the thread that receives
// them; the window's owner thread is never waited for.
struct ILensPreview : IDispatch {
    static constexpr IID kIID = {0x23A5570A, 0x4D2B, 0x43AE, {0xA4, 0x5F, 0xF8, 0xA7, 0xEA, 0x3A, 0x95, 0x12}};

    // Draws pDevice's pictures at (x, y), size cx x cy, in hwnd's client
    // area; lFlags and lReserved must be 0. Needs Initialize first
    // (E_UNEXPECTED). E_INVALIDARG for a window that is not one, an empty
    // size, or a camera not of this component. A second Attach replaces
    // the first.
    virtual HRESULT Attach(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, LONG lFlags, LONG lReserved,
                           ILensVideoDevice* pDevice) = 0;
    // S_OK, S_FALSE when already done.
    virtual HRESULT Initialize() = 0;
    // Option 1: keep the picture's shape (bars at the sides or top) instead
    // of stretching it to the size given. E_INVALIDARG for other options.
    virtual HRESULT SetOption(LONG lOption) = 0;

protected:
    ~ILensPreview() = default;
};

namespace lensview {

constexpr LONG kPreviewKeepAspect = 1;

}  // namespace lensview
