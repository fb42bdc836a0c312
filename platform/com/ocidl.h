// Connectable objects: a component that raises events offers one connection
// point per outgoing (event) interface through IConnectionPointContainer;
// a client advises its sink there and receives a cookie that unadvises it.
#pragma once

#include "platform/com/unknwn.h"

struct IConnectionPointContainer;
struct IEnumConnections;
struct IEnumConnectionPoints;

struct IConnectionPoint : IUnknown {
    static constexpr IID kIID = {0xB196B286, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    // The event interface this point raises.
    virtual HRESULT GetConnectionInterface(IID* pIID) = 0;
    // The object this point belongs to (one reference), or E_UNEXPECTED once
    // that object is gone.
    virtual HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) = 0;
    // Connects pUnkSink, which must answer the event interface
    // (CONNECT_E_CANNOTCONNECT otherwise); *pdwCookie names the connection.
    virtual HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) = 0;
    // CONNECT_E_NOCONNECTION for a cookie that names no connection.
    virtual HRESULT Unadvise(DWORD dwCookie) = 0;
    virtual HRESULT EnumConnections(IEnumConnections** ppEnum) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr IID kIID = {0xB196B284, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    virtual HRESULT EnumConnectionPoints(IEnumConnectionPoints** ppEnum) = 0;
    // The point for event interface riid (one reference), or
    // CONNECT_E_NOCONNECTION with *ppCP null.
    virtual HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

inline constexpr IID IID_IConnectionPoint = IConnectionPoint::kIID;
inline constexpr IID IID_IConnectionPointContainer = IConnectionPointContainer::kIID;

// ---- Property pages -----------------------------------------------------

// A counted array of identifiers in task memory (the caller frees pElems
// with CoTaskMemFree).
struct CAUUID {
    ULONG cElems;
    GUID* pElems;
};

// An object that has property pages names their classes.
struct ISpecifyPropertyPages : IUnknown {
    static constexpr IID kIID = {0xB196B28B, 0xBAB4, 0x101A, {0xB6, 0x9C, 0x00, 0xAA, 0x00, 0x34, 0x1D, 0x07}};

    // S_OK with the page classes (possibly none); E_POINTER for null.
    virtual HRESULT GetPages(CAUUID* pPages) = 0;

protected:
    ~ISpecifyPropertyPages() = default;
};

inline constexpr IID IID_ISpecifyPropertyPages = ISpecifyPropertyPages::kIID;
