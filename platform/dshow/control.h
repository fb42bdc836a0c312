// Running a filter graph (IMediaControl) and hearing what happens in it
// (IMediaEventEx): both are interfaces of the filter graph object
// (CLSID_FilterGraph, strmif.h).
#pragma once

#include "platform/dshow/strmif.h"

using OAFilterState = LONG;
constexpr OAFilterState State_Stopped = 0;
constexpr OAFilterState State_Paused = 1;
constexpr OAFilterState State_Running = 2;

struct IMediaControl : IUnknown {
    static constexpr IID kIID = {0x56A868B1, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

    // Starts every connected renderer from the start of its source (or where
    // a pause left it). Fails with the renderer's error when its endpoint
    // cannot play (gone, busy, refusing to start), and with
    // VFW_E_NOT_CONNECTED when no renderer is connected.
    virtual HRESULT Run() = 0;
    virtual HRESULT Pause() = 0;
    // Stops playing and goes back to the start; no completion follows.
    virtual HRESULT Stop() = 0;
    virtual HRESULT GetState(LONG msTimeout, OAFilterState* pfs) = 0;

protected:
    ~IMediaControl() = default;
};

// Event codes.
constexpr LONG EC_COMPLETE = 0x01;    // every renderer has played its source to the end
constexpr LONG EC_ERRORABORT = 0x03;  // playing stopped on an error (param1: the HRESULT)
constexpr LONG EC_USERABORT = 0x02;

// The graph's events, queued in order. With a notify window set, the graph
// posts the window's message (wParam 0, lParam the instance value) once per
// event queued; the receiver then takes the events with GetEvent.
struct IMediaEventEx : IUnknown {
    static constexpr IID kIID = {0x56A868B6, 0x0AD4, 0x11CE, {0xB0, 0x3A, 0x00, 0x20, 0xAF, 0x0B, 0xA7, 0x70}};

    // The next event, waiting up to msTimeout ms (INFINITE allowed); E_ABORT
    // when none came. Its parameters are freed with FreeEventParams.
    virtual HRESULT GetEvent(LONG* lEventCode, LONG_PTR* lParam1, LONG_PTR* lParam2, LONG msTimeout) = 0;
    virtual HRESULT FreeEventParams(LONG lEvCode, LONG_PTR lParam1, LONG_PTR lParam2) = 0;
    // A null window stops the messages.
    virtual HRESULT SetNotifyWindow(LONG_PTR hwnd, LONG lMsg, LONG_PTR lInstanceData) = 0;

protected:
    ~IMediaEventEx() = default;
};

constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);

inline constexpr IID IID_IMediaControl = IMediaControl::kIID;
inline constexpr IID IID_IMediaEventEx = IMediaEventEx::kIID;
