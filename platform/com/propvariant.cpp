/*
 * Implements clearing, copying and string construction for the PROPVARIANT kinds listed in
 * IsKnownKind. Clear and Copy refuse any other kind before touching memory. Each then switches on
 * the kind to handle the parts a value owns: text and CLSID blocks in task memory, and object
 * references. Copy starts from a shallow copy and replaces only those owned parts.
 */
#include "platform/com/propvariant.h"

#include <cstring>

#include "platform/com/com_memory.h"
#include "platform/types/wstr.h"

namespace {

bool IsKnownKind(VARTYPE vt) {
    switch (vt) {
    case VT_EMPTY:
    case VT_I4:
    case VT_R8:
    case VT_BOOL:
    case VT_UNKNOWN:
    case VT_I8:
    case VT_UI8:
    case VT_UI4:
    case VT_LPWSTR:
    case VT_CLSID: return true;
    default: return false;
    }
}

// A null text is copied as an empty string; the block holds the characters plus the terminator.
LPWSTR CopyText(LPCWSTR text) {
    const size_t length = wstr_len(text);
    auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((length + 1) * sizeof(WCHAR)));
    if (copy) wstr_copy(copy, length + 1, text ? text : u"");
    return copy;
}

}  // namespace

HRESULT PropVariantClear(PROPVARIANT* pvar) {
    if (!pvar) return E_POINTER;
    if (!IsKnownKind(pvar->vt)) return DISP_E_TYPEMISMATCH;
    switch (pvar->vt) {
    case VT_LPWSTR: CoTaskMemFree(pvar->pwszVal); break;
    case VT_CLSID: CoTaskMemFree(pvar->puuid); break;
    case VT_UNKNOWN:
        if (pvar->punkVal) pvar->punkVal->Release();
        break;
    default: break;
    }
    // Resetting after freeing keeps a second clear from freeing the same memory again.
    PropVariantInit(pvar);
    return S_OK;
}

HRESULT PropVariantCopy(PROPVARIANT* pvarDest, const PROPVARIANT* pvarSrc) {
    if (!pvarDest || !pvarSrc) return E_POINTER;
    if (!IsKnownKind(pvarSrc->vt)) return DISP_E_TYPEMISMATCH;
    // Plain kinds are complete after this line; a null string or CLSID pointer stays null in the
    // copy.
    PROPVARIANT copy = *pvarSrc;
    switch (pvarSrc->vt) {
    case VT_LPWSTR:
        if (pvarSrc->pwszVal && !(copy.pwszVal = CopyText(pvarSrc->pwszVal))) {
            // On failure the destination is emptied rather than left with a partly copied value,
            // and the source keeps what it owns.
            PropVariantInit(pvarDest);
            return E_OUTOFMEMORY;
        }
        break;
    case VT_CLSID:
        if (pvarSrc->puuid) {
            copy.puuid = static_cast<CLSID*>(CoTaskMemAlloc(sizeof(CLSID)));
            if (!copy.puuid) {
                PropVariantInit(pvarDest);
                return E_OUTOFMEMORY;
            }
            *copy.puuid = *pvarSrc->puuid;
        }
        break;
    case VT_UNKNOWN:
        if (copy.punkVal) copy.punkVal->AddRef();
        break;
    default: break;
    }
    *pvarDest = copy;
    return S_OK;
}

HRESULT InitPropVariantFromString(LPCWSTR psz, PROPVARIANT* ppropvar) {
    if (!ppropvar) return E_POINTER;
    // Emptied first, so on E_OUTOFMEMORY the value is VT_EMPTY.
    PropVariantInit(ppropvar);
    LPWSTR copy = CopyText(psz);
    if (!copy) return E_OUTOFMEMORY;
    ppropvar->vt = VT_LPWSTR;
    ppropvar->pwszVal = copy;
    return S_OK;
}
