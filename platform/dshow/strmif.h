// The media filter framework: the system device enumerator, monikers of
// devices with their property bags, capture filters and the camera-control
// interface of a capture filter (a capture filter's pictures are read
// through IVideoCapture, video_capture.h); and, for playing sound files, the
// filter graph with a WAVE file source and the audio renderers of the
// audio renderer category, joined by their pins (control.h runs it).
#pragma once

#include "platform/com/oleauto.h"

// ---- Device enumeration --------------------------------------------------

struct IBindCtx;  // binding contexts are not used; pass null
struct IErrorLog;  // property bags report no errors through one; pass null

// The properties of a device: "FriendlyName" and "DevicePath" (VT_BSTR).
struct IPropertyBag : IUnknown {
    static constexpr IID kIID = {0x55272A00, 0x42CB, 0x11CE, {0x81, 0x35, 0x00, 0xAA, 0x00, 0x4B, 0xB8, 0x51}};

    // Reads the property into *pVar, which must be VT_EMPTY or the type
    // wanted (VT_BSTR). E_INVALIDARG for a property the bag does not have.
    virtual HRESULT Read(LPCOLESTR pszPropName, VARIANT* pVar, IErrorLog* pErrorLog) = 0;
    // Device property bags are read-only: E_FAIL.
    virtual HRESULT Write(LPCOLESTR pszPropName, VARIANT* pVar) = 0;

protected:
    ~IPropertyBag() = default;
};

// One device of a category.
struct IMoniker : IUnknown {
    static constexpr IID kIID = {0x0000000F, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // The device's object (IBaseFilter and the interfaces of its filter).
    // Fails with the platform error of opening the device when it is gone.
    virtual HRESULT BindToObject(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riidResult, void** ppvResult) = 0;
    // The device's property bag (IPropertyBag).
    virtual HRESULT BindToStorage(IBindCtx* pbc, IMoniker* pmkToLeft, REFIID riid, void** ppvObj) = 0;

protected:
    ~IMoniker() = default;
};

struct IEnumMoniker : IUnknown {
    static constexpr IID kIID = {0x00000102, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // Up to celt monikers (one reference each): S_OK when all were fetched,
    // S_FALSE when fewer were left. pceltFetched may be null when celt is 1.
    virtual HRESULT Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) = 0;
    virtual HRESULT Skip(ULONG celt) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumMoniker** ppenum) = 0;

protected:
    ~IEnumMoniker() = default;
};

struct ICreateDevEnum : IUnknown {
    static constexpr IID kIID = {0x29840822, 0x5B84, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};

    // The devices of a category present now. S_OK with an enumerator; S_FALSE
    // with *ppEnumMoniker null when the category has no device (callers must
    // check the pointer, not only the result).
    virtual HRESULT CreateClassEnumerator(REFCLSID clsidDeviceClass, IEnumMoniker** ppEnumMoniker, DWORD dwFlags) = 0;

protected:
    ~ICreateDevEnum() = default;
};

inline constexpr CLSID CLSID_SystemDeviceEnum = {0x62BE5D10, 0x60EB, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr CLSID CLSID_VideoInputDeviceCategory = {0x860BB310, 0x5D01, 0x11D0, {0xBD, 0x3B, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
// One renderer per active render endpoint under each of two names: the
// wave output device's product name (at most 31 characters) and the
// endpoint's full friendly name. Empty on a system without the endpoint
// services.
inline constexpr CLSID CLSID_AudioRendererCategory = {0xE0F158E1, 0xCB04, 0x11D0, {0xBD, 0x4E, 0x00, 0xA0, 0xC9, 0x11, 0xCE, 0x86}};
inline constexpr IID IID_ICreateDevEnum = ICreateDevEnum::kIID;
inline constexpr IID IID_IEnumMoniker = IEnumMoniker::kIID;
inline constexpr IID IID_IMoniker = IMoniker::kIID;
inline constexpr IID IID_IPropertyBag = IPropertyBag::kIID;

// ---- Filters and pins ---------------------------------------------------

enum PIN_DIRECTION { PINDIR_INPUT = 0, PINDIR_OUTPUT = 1 };

struct IPin : IUnknown {
    static constexpr IID kIID = {0x56A86891, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

    virtual HRESULT QueryDirection(PIN_DIRECTION* pPinDir) = 0;

protected:
    ~IPin() = default;
};

struct IEnumPins : IUnknown {
    static constexpr IID kIID = {0x56A86892, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

    // As IEnumMoniker::Next.
    virtual HRESULT Next(ULONG cPins, IPin** ppPins, ULONG* pcFetched) = 0;
    virtual HRESULT Skip(ULONG cPins) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumPins** ppEnum) = 0;

protected:
    ~IEnumPins() = default;
};

struct IBaseFilter : IUnknown {
    static constexpr IID kIID = {0x56A86895, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

    virtual HRESULT GetClassID(CLSID* pClassID) = 0;
    // The filter's pins; a filter without pins (a capture filter here)
    // answers E_NOTIMPL.
    virtual HRESULT EnumPins(IEnumPins** ppEnum) {
        if (ppEnum) *ppEnum = nullptr;
        return E_NOTIMPL;
    }

protected:
    ~IBaseFilter() = default;
};

inline constexpr IID IID_IBaseFilter = IBaseFilter::kIID;
inline constexpr IID IID_IPin = IPin::kIID;
inline constexpr IID IID_IEnumPins = IEnumPins::kIID;

constexpr HRESULT VFW_E_NOT_CONNECTED = static_cast<HRESULT>(0x80040209u);
constexpr HRESULT VFW_E_ALREADY_CONNECTED = static_cast<HRESULT>(0x80040204u);
constexpr HRESULT VFW_E_CANNOT_CONNECT = static_cast<HRESULT>(0x80040217u);
constexpr HRESULT VFW_E_NOT_IN_GRAPH = static_cast<HRESULT>(0x8004025Fu);
constexpr HRESULT VFW_E_INVALID_FILE_FORMAT = static_cast<HRESULT>(0x8004022Fu);
constexpr HRESULT VFW_E_NO_AUDIO_HARDWARE = static_cast<HRESULT>(0x80040256u);

// ---- The filter graph ---------------------------------------------------

// Builds a graph of filters and connects their pins. A WAVE file's source
// filter has one output pin; an audio renderer one input pin, which takes a
// WAVE source's output. Filters added keep a reference until the graph goes.
struct IGraphBuilder : IUnknown {
    static constexpr IID kIID = {0x56A868A9, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

    virtual HRESULT AddFilter(IBaseFilter* pFilter, LPCWSTR pName) = 0;
    virtual HRESULT RemoveFilter(IBaseFilter* pFilter) = 0;
    // Connects an output pin to an input pin of filters in this graph.
    virtual HRESULT Connect(IPin* ppinOut, IPin* ppinIn) = 0;
    // A source filter for the file (a WAVE file, checked throughout; the
    // file's error as an HRESULT, or VFW_E_INVALID_FILE_FORMAT), added to the
    // graph and handed out with a reference.
    virtual HRESULT AddSourceFilter(LPCWSTR lpcwstrFileName, LPCWSTR lpcwstrFilterName, IBaseFilter** ppFilter) = 0;

protected:
    ~IGraphBuilder() = default;
};

inline constexpr CLSID CLSID_FilterGraph = {0xE436EBB3, 0x524F, 0x11CE, {0x9F, 0x53, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};
inline constexpr IID IID_IGraphBuilder = IGraphBuilder::kIID;

// ---- Camera control -----------------------------------------------------

// The lens and head controls; the numbers are the kernel-streaming
// camera-control property ids.
enum CameraControlProperty : LONG {
    CameraControl_Pan = 0,
    CameraControl_Tilt = 1,
    CameraControl_Roll = 2,
    CameraControl_Zoom = 3,
    CameraControl_Exposure = 4,
    CameraControl_Iris = 5,
    CameraControl_Focus = 6,
    CameraControl_PanRelative = 10,
    CameraControl_TiltRelative = 11,
};

enum CameraControlFlags : LONG {
    CameraControl_Flags_Auto = 0x0001,
    CameraControl_Flags_Manual = 0x0002,
};

// The camera controls of a capture filter, sent to the driver as
// kernel-streaming camera-control requests. Failures are the driver's
// errors as HRESULTs (HRESULT_FROM_WIN32); E_POINTER for a null output.
struct IAMCameraControl : IUnknown {
    static constexpr IID kIID = {0xC6E13370, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};

    virtual HRESULT GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta, LONG* pDefault,
                             LONG* pCapsFlags) = 0;
    // Flags: CameraControl_Flags_Manual (or _Auto); relative controls take 0.
    virtual HRESULT Set(LONG Property, LONG lValue, LONG Flags) = 0;
    virtual HRESULT Get(LONG Property, LONG* lValue, LONG* Flags) = 0;

protected:
    ~IAMCameraControl() = default;
};

inline constexpr IID IID_IAMCameraControl = IAMCameraControl::kIID;
// A control the driver does not have.
constexpr HRESULT E_PROP_ID_UNSUPPORTED = static_cast<HRESULT>(0x80070490u);

// ---- Video processing ---------------------------------------------------

// The image controls; the numbers are the kernel-streaming processing
// amplifier's property ids.
enum VideoProcAmpProperty : LONG {
    VideoProcAmp_Brightness = 0,
    VideoProcAmp_Contrast = 1,
    VideoProcAmp_Hue = 2,
    VideoProcAmp_Saturation = 3,
    VideoProcAmp_Sharpness = 4,
    VideoProcAmp_Gamma = 5,
    VideoProcAmp_ColorEnable = 6,
    VideoProcAmp_WhiteBalance = 7,
    VideoProcAmp_BacklightCompensation = 8,
    VideoProcAmp_Gain = 9,
};

enum VideoProcAmpFlags : LONG {
    VideoProcAmp_Flags_Auto = 0x0001,
    VideoProcAmp_Flags_Manual = 0x0002,
};

// The image controls of a capture filter, sent to the driver as
// kernel-streaming processing-amplifier requests; results as
// IAMCameraControl's.
struct IAMVideoProcAmp : IUnknown {
    static constexpr IID kIID = {0xC6E13360, 0x30AC, 0x11D0, {0xA1, 0x8C, 0x00, 0xA0, 0xC9, 0x11, 0x89, 0x56}};

    virtual HRESULT GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta, LONG* pDefault,
                             LONG* pCapsFlags) = 0;
    // Flags: VideoProcAmp_Flags_Manual or _Auto (the value is kept then).
    virtual HRESULT Set(LONG Property, LONG lValue, LONG Flags) = 0;
    virtual HRESULT Get(LONG Property, LONG* lValue, LONG* Flags) = 0;

protected:
    ~IAMVideoProcAmp() = default;
};

inline constexpr IID IID_IAMVideoProcAmp = IAMVideoProcAmp::kIID;
