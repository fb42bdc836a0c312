// The media pipeline's basic objects: attribute stores, media events,
// asynchronous results and callbacks, event generators, media types.
#pragma once

#include "platform/com/propvariant.h"

// Attribute stores: values keyed by GUID. Getters answer MF_E_ATTRIBUTENOTFOUND
// for a missing key and MF_E_INVALIDTYPE for one of another kind.
struct IMFAttributes : IUnknown {
    static constexpr IID kIID = {0x2CD2D921, 0xC447, 0x44A7, {0xA1, 0x3C, 0x4A, 0xDA, 0xBF, 0xC2, 0x47, 0xE3}};

    virtual HRESULT GetUINT32(REFGUID guidKey, UINT32* punValue) = 0;
    virtual HRESULT GetUINT64(REFGUID guidKey, UINT64* punValue) = 0;
    virtual HRESULT GetGUID(REFGUID guidKey, GUID* pguidValue) = 0;
    virtual HRESULT GetStringLength(REFGUID guidKey, UINT32* pcchLength) = 0;
    // Copies the string with its terminator into a buffer of cchBufSize
    // characters; HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) when short.
    virtual HRESULT GetString(REFGUID guidKey, LPWSTR pwszValue, UINT32 cchBufSize, UINT32* pcchLength) = 0;
    // A copy in task memory the caller frees.
    virtual HRESULT GetAllocatedString(REFGUID guidKey, LPWSTR* ppwszValue, UINT32* pcchLength) = 0;
    virtual HRESULT GetUnknown(REFGUID guidKey, REFIID riid, void** ppv) = 0;
    virtual HRESULT SetUINT32(REFGUID guidKey, UINT32 unValue) = 0;
    virtual HRESULT SetUINT64(REFGUID guidKey, UINT64 unValue) = 0;
    virtual HRESULT SetGUID(REFGUID guidKey, REFGUID guidValue) = 0;
    virtual HRESULT SetString(REFGUID guidKey, LPCWSTR wszValue) = 0;
    virtual HRESULT SetUnknown(REFGUID guidKey, IUnknown* pUnknown) = 0;
    virtual HRESULT DeleteItem(REFGUID guidKey) = 0;
    virtual HRESULT GetCount(UINT32* pcItems) = 0;

protected:
    ~IMFAttributes() = default;
};

using MediaEventType = DWORD;

struct IMFMediaEvent : IMFAttributes {
    static constexpr IID kIID = {0xDF598932, 0xF10C, 0x4E39, {0xBB, 0xA2, 0xC3, 0x08, 0xF1, 0x01, 0xDA, 0xA3}};

    virtual HRESULT GetType(MediaEventType* pmet) = 0;
    virtual HRESULT GetExtendedType(GUID* pguidExtendedType) = 0;
    // The outcome the event reports (S_OK, or why something failed).
    virtual HRESULT GetStatus(HRESULT* phrStatus) = 0;
    virtual HRESULT GetValue(PROPVARIANT* pvValue) = 0;

protected:
    ~IMFMediaEvent() = default;
};

// The result an asynchronous operation hands its callback.
struct IMFAsyncResult : IUnknown {
    static constexpr IID kIID = {0xAC6B7889, 0x0740, 0x4D51, {0x86, 0x19, 0x90, 0x59, 0x94, 0xA5, 0x5C, 0xC6}};

    virtual HRESULT GetState(IUnknown** ppunkState) = 0;
    virtual HRESULT GetStatus() = 0;
    virtual HRESULT SetStatus(HRESULT hrStatus) = 0;
    virtual HRESULT GetObject(IUnknown** ppObject) = 0;
    virtual IUnknown* GetStateNoAddRef() = 0;

protected:
    ~IMFAsyncResult() = default;
};

// What a caller of an asynchronous operation implements. Invoke runs on a
// worker thread of the media pipeline.
struct IMFAsyncCallback : IUnknown {
    static constexpr IID kIID = {0xA27003CF, 0x2354, 0x4F2A, {0x8D, 0x6A, 0xAB, 0x7C, 0xFF, 0x15, 0x43, 0x7E}};

    virtual HRESULT GetParameters(DWORD* pdwFlags, DWORD* pdwQueue) = 0;
    virtual HRESULT Invoke(IMFAsyncResult* pAsyncResult) = 0;

protected:
    ~IMFAsyncCallback() = default;
};

// An object that raises events. Only one BeginGetEvent may be pending
// (MF_E_MULTIPLE_BEGIN); its callback is invoked, on a worker thread, once
// an event is there, and EndGetEvent with the result it was given hands
// the event out. After Shutdown every call answers MF_E_SHUTDOWN and a
// pending callback is given up without being invoked.
struct IMFMediaEventGenerator : IUnknown {
    static constexpr IID kIID = {0x2CD0BD52, 0xBCD5, 0x4B89, {0xB6, 0x2C, 0xEA, 0xDC, 0x0C, 0x03, 0x1E, 0x7D}};

    // MF_EVENT_FLAG_NO_WAIT: MF_E_NO_EVENTS_AVAILABLE instead of waiting.
    virtual HRESULT GetEvent(DWORD dwFlags, IMFMediaEvent** ppEvent) = 0;
    virtual HRESULT BeginGetEvent(IMFAsyncCallback* pCallback, IUnknown* punkState) = 0;
    virtual HRESULT EndGetEvent(IMFAsyncResult* pResult, IMFMediaEvent** ppEvent) = 0;
    virtual HRESULT QueueEvent(MediaEventType met, REFGUID guidExtendedType, HRESULT hrStatus,
                               const PROPVARIANT* pvValue) = 0;

protected:
    ~IMFMediaEventGenerator() = default;
};

struct IMFMediaType : IMFAttributes {
    static constexpr IID kIID = {0x44AE0FA8, 0xEA31, 0x4109, {0x8D, 0x2E, 0x4C, 0xAE, 0x49, 0x97, 0xC5, 0x55}};

    virtual HRESULT GetMajorType(GUID* pguidMajorType) = 0;

protected:
    ~IMFMediaType() = default;
};

constexpr DWORD MF_EVENT_FLAG_NO_WAIT = 0x00000001;
