// Property stores: named values of an object (an audio endpoint's friendly
// name, say), keyed by PROPERTYKEY and read as PROPVARIANT.
#pragma once

#include "platform/com/propvariant.h"

struct PROPERTYKEY {
    GUID fmtid;
    DWORD pid;
};
using REFPROPERTYKEY = const PROPERTYKEY&;

inline bool operator==(const PROPERTYKEY& a, const PROPERTYKEY& b) { return a.fmtid == b.fmtid && a.pid == b.pid; }

// Storage access modes of OpenPropertyStore.
constexpr DWORD STGM_READ = 0x00000000;
constexpr DWORD STGM_WRITE = 0x00000001;
constexpr DWORD STGM_READWRITE = 0x00000002;

constexpr HRESULT STG_E_ACCESSDENIED = static_cast<HRESULT>(0x80030005u);
constexpr HRESULT INPLACE_S_TRUNCATED = static_cast<HRESULT>(0x000401A0);

struct IPropertyStore : IUnknown {
    static constexpr IID kIID = {0x886D8EEB, 0x8CF2, 0x4446, {0x8D, 0x02, 0xCD, 0xBA, 0x1D, 0xBD, 0xCF, 0x99}};

    virtual HRESULT GetCount(DWORD* cProps) = 0;
    virtual HRESULT GetAt(DWORD iProp, PROPERTYKEY* pkey) = 0;
    // A copy of the value the caller clears; VT_EMPTY and S_OK for a key the
    // store does not hold.
    virtual HRESULT GetValue(REFPROPERTYKEY key, PROPVARIANT* pv) = 0;
    virtual HRESULT SetValue(REFPROPERTYKEY key, const PROPVARIANT& propvar) = 0;
    virtual HRESULT Commit() = 0;

protected:
    ~IPropertyStore() = default;
};
