// The two ends of a stream of 20 ms sample blocks: a source (the wave
// recorder) pushes every block it captures into the renderers attached to it
// (the wave player). Both are reference counted; a source holds a reference
// on each renderer attached and a renderer on its source. A source delivers
// blocks holding its own lock, and a renderer takes its own inside: source
// before renderer, never the other way round.
#pragma once

#include "devhub/audio/audio_types.h"

class IAudioMediaStreamRenderer;

class IAudioMediaStreamSource {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual LONG AddRenderer(IAudioMediaStreamRenderer* pRenderer) = 0;
    virtual LONG RemoveRenderer(IAudioMediaStreamRenderer* pRenderer) = 0;
    virtual LONG SetEventSink(IAudioMediaStreamEvent* pSink, LONG lContext) = 0;
    virtual LONG GetEventSink(IAudioMediaStreamEvent** ppSink) = 0;
    virtual LONG GetDeviceInfo(AudioDeviceInfo* pInfo) = 0;
    virtual LONG GetCapabilities(LONG* plCapabilities) = 0;
    virtual LONG GetRange(LONG lType, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) = 0;
    virtual LONG GetValue(LONG lType, LONG* plValue) = 0;
    virtual LONG SetValue(LONG lType, LONG lValue) = 0;
    virtual LONG IsSupported(LONG lType, LONG* plSupported) = 0;

protected:
    ~IAudioMediaStreamSource() = default;
};

class IAudioMediaStreamRenderer {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual LONG SetEventSink(IAudioMediaStreamEvent* pSink, LONG lContext) = 0;
    virtual LONG GetEventSink(IAudioMediaStreamEvent** ppSink) = 0;
    virtual LONG Reserved(LONG lValue) = 0;
    // One block, valid during the call only.
    virtual LONG RenderSample(const AudioSample* pSample) = 0;
    virtual LONG AttachSource(IAudioMediaStreamSource* pSource) = 0;
    virtual LONG DetachSource(IAudioMediaStreamSource* pSource) = 0;
    virtual LONG GetDeviceInfo(AudioDeviceInfo* pInfo) = 0;
    virtual LONG GetCapabilities(LONG* plCapabilities) = 0;
    virtual LONG GetRange(LONG lType, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) = 0;
    virtual LONG GetValue(LONG lType, LONG* plValue) = 0;
    virtual LONG SetValue(LONG lType, LONG lValue) = 0;

protected:
    ~IAudioMediaStreamRenderer() = default;
};
