// The component runtime's base interfaces: every component object answers
// IUnknown (reference counting and interface queries), and class objects
// answer IClassFactory. Interfaces here carry their identifier as kIID so
// that generic code (ComObject, ComPtr) can ask for them by type.
#pragma once

#include "platform/types/wintypes.h"

using REFIID = const IID&;
using REFCLSID = const CLSID&;

constexpr HRESULT CLASS_E_NOAGGREGATION = static_cast<HRESULT>(0x80040110u);
constexpr HRESULT CLASS_E_CLASSNOTAVAILABLE = static_cast<HRESULT>(0x80040111u);
constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);
constexpr HRESULT CO_E_NOTINITIALIZED = static_cast<HRESULT>(0x800401F0u);
constexpr HRESULT RPC_E_CHANGED_MODE = static_cast<HRESULT>(0x80010106u);
constexpr HRESULT CONNECT_E_NOCONNECTION = static_cast<HRESULT>(0x80040200u);
constexpr HRESULT CONNECT_E_ADVISELIMIT = static_cast<HRESULT>(0x80040201u);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = static_cast<HRESULT>(0x80040202u);

struct IUnknown {
    static constexpr IID kIID = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // S_OK with *ppv set and one reference taken, or E_NOINTERFACE with *ppv
    // null; E_POINTER for a null ppv.
    virtual HRESULT QueryInterface(REFIID riid, void** ppv) = 0;
    // The new count (for diagnostics only).
    virtual ULONG AddRef() = 0;
    // The new count; the object is gone when it reaches 0.
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;  // objects end through Release
};

struct IClassFactory : IUnknown {
    static constexpr IID kIID = {0x00000001, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    // A new object answering riid into *ppv; CLASS_E_NOAGGREGATION when
    // pUnkOuter is not null.
    virtual HRESULT CreateInstance(IUnknown* pUnkOuter, REFIID riid, void** ppv) = 0;
    virtual HRESULT LockServer(BOOL fLock) = 0;

protected:
    ~IClassFactory() = default;
};

inline constexpr IID IID_IUnknown = IUnknown::kIID;
inline constexpr IID IID_IClassFactory = IClassFactory::kIID;

// The signature of a component library's class-object export.
using DllGetClassObjectFn = HRESULT (*)(REFCLSID rclsid, REFIID riid, void** ppv);
