// The camera test's sink for the video component's _IVideoEvents: a
// reference-counted object on the platform's simple dispatch-event sink
// that passes event 1 (one VT_UI4 argument) on to its callback. Other
// events are ignored.
#pragma once

#include <atomic>

#include "checkup/lensview_interfaces.h"
#include "platform/atl/disp_event_simple.h"

class IVideoEventCallback {
public:
    virtual void OnVideoEvent(unsigned long lEvent) = 0;

protected:
    ~IVideoEventCallback() = default;
};

class CVideoEvents final : public CDispEventSimple<1, CVideoEvents, &DIID__IVideoEvents> {
public:
    // Starts without a reference: the creator takes the first.
    CVideoEvents() = default;

    ULONG AddRef() override { return ++m_cRef; }
    ULONG Release() override;

    static const SinkMap<CVideoEvents>& GetSinkMap();
    void OnVideoEvent(ULONG ulEvent);

    // Not owned; null at creation.
    IVideoEventCallback* m_pCallback = nullptr;

private:
    ~CVideoEvents() = default;

    std::atomic<ULONG> m_cRef{0};
};
