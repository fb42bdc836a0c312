// The automation subset of the component runtime: length-prefixed strings
// (BSTR), the VARIANT value and DISPPARAMS argument list, and IDispatch, the
// interface through which dual interfaces and dispatch event interfaces are
// called by number. Only the value types components exchange here are
// supported: VT_EMPTY, VT_I4, VT_UI4, VT_BOOL and VT_BSTR.
#pragma once

#include "platform/com/unknwn.h"
#include "platform/com/vartype.h"

using OLECHAR = WCHAR;
using LPOLESTR = OLECHAR*;
using LPCOLESTR = const OLECHAR*;
// A string in task memory with its length (in bytes) stored before the
// first character and a terminator after the last; null is the empty string.
using BSTR = OLECHAR*;
using DISPID = LONG;
using LCID = DWORD;

constexpr HRESULT DISP_E_MEMBERNOTFOUND = static_cast<HRESULT>(0x80020003u);
constexpr HRESULT DISP_E_UNKNOWNNAME = static_cast<HRESULT>(0x80020006u);
constexpr HRESULT DISP_E_BADVARTYPE = static_cast<HRESULT>(0x80020008u);
constexpr HRESULT DISP_E_OVERFLOW = static_cast<HRESULT>(0x8002000Au);
constexpr HRESULT DISP_E_BADPARAMCOUNT = static_cast<HRESULT>(0x8002000Eu);

constexpr WORD DISPATCH_METHOD = 0x1;
constexpr WORD DISPATCH_PROPERTYGET = 0x2;

struct VARIANT {
    VARTYPE vt;
    WORD wReserved1;
    WORD wReserved2;
    WORD wReserved3;
    union {
        LONG lVal;
        ULONG ulVal;
        VARIANT_BOOL boolVal;
        BSTR bstrVal;
        void* byref;
    };
};
using VARIANTARG = VARIANT;

// Arguments of IDispatch::Invoke. rgvarg holds them in reverse order: the
// last argument first.
struct DISPPARAMS {
    VARIANTARG* rgvarg;
    DISPID* rgdispidNamedArgs;
    UINT cArgs;
    UINT cNamedArgs;
};

struct EXCEPINFO {
    WORD wCode;
    WORD wReserved;
    BSTR bstrSource;
    BSTR bstrDescription;
    BSTR bstrHelpFile;
    DWORD dwHelpContext;
    void* pvReserved;
    void* pfnDeferredFillIn;
    HRESULT scode;
};

// Type information is not offered by the stand-in's objects.
struct ITypeInfo;

struct IDispatch : IUnknown {
    static constexpr IID kIID = {0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

    virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
    virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
    virtual HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) = 0;
    // Calls member dispIdMember with the arguments in pDispParams. riid is
    // reserved (IID_NULL).
    virtual HRESULT Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                           VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) = 0;

protected:
    ~IDispatch() = default;
};

inline constexpr IID IID_IDispatch = IDispatch::kIID;
inline constexpr IID IID_NULL = GUID_NULL;

// Null when psz is null or memory runs out.
BSTR SysAllocString(const OLECHAR* psz);
// ui characters copied from pch (or left zero when pch is null), terminated.
BSTR SysAllocStringLen(const OLECHAR* pch, UINT ui);
// Accepts null.
void SysFreeString(BSTR bstrString);
// Characters, without the terminator; 0 for null.
UINT SysStringLen(BSTR bstr);

void VariantInit(VARIANTARG* pvarg);
// Frees what the variant owns (a BSTR) and makes it VT_EMPTY.
HRESULT VariantClear(VARIANTARG* pvarg);
// Converts pvarSrc to vt into pvargDest (which may be the same variant):
// between VT_I4, VT_UI4 and VT_BOOL when the value fits (DISP_E_OVERFLOW
// otherwise), VT_BSTR to itself (a copy); anything else DISP_E_TYPEMISMATCH.
HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT wFlags, VARTYPE vt);
