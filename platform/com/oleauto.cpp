/*
 * Implements BSTR allocation and the few VARIANT operations the header offers. A BSTR points just
 * past a length word inside one task-memory block, so reading the length and freeing both step
 * back one UINT from the returned pointer. Conversions between the integer-like kinds go through a
 * long long: ToInteger reads the source, and FromInteger range-checks the value and writes the
 * target kind into a fresh variant.
 */
#include "platform/com/oleauto.h"

#include <cstring>
#include <limits>

#include "platform/com/com_memory.h"

namespace {

// The byte length lives in the 32-bit word before the characters.
UINT* LengthWord(BSTR bstr) { return reinterpret_cast<UINT*>(bstr) - 1; }

// VT_BOOL reads as 0 or 1, with any non-zero boolVal counting as true.
bool ToInteger(const VARIANTARG& source, long long* value) {
    switch (source.vt) {
    case VT_I4: *value = source.lVal; return true;
    case VT_UI4: *value = source.ulVal; return true;
    case VT_BOOL: *value = source.boolVal != VARIANT_FALSE ? 1 : 0; return true;
    default: return false;
    }
}

bool FromInteger(long long value, VARTYPE vt, VARIANTARG* dest) {
    switch (vt) {
    case VT_I4:
        if (value < std::numeric_limits<LONG>::min() || value > std::numeric_limits<LONG>::max()) return false;
        dest->lVal = static_cast<LONG>(value);
        break;
    case VT_UI4:
        if (value < 0 || value > std::numeric_limits<ULONG>::max()) return false;
        dest->ulVal = static_cast<ULONG>(value);
        break;
    // Only VT_BOOL reaches here, because VariantChangeType checks IsInteger first; any non-zero
    // value becomes VARIANT_TRUE, so 5 converts to true.
    default:
        dest->boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
        break;
    }
    dest->vt = vt;
    return true;
}

bool IsInteger(VARTYPE vt) { return vt == VT_I4 || vt == VT_UI4 || vt == VT_BOOL; }

}  // namespace

BSTR SysAllocString(const OLECHAR* psz) {
    if (psz == nullptr) return nullptr;
    size_t length = 0;
    while (psz[length] != 0) ++length;
    return SysAllocStringLen(psz, static_cast<UINT>(length));
}

BSTR SysAllocStringLen(const OLECHAR* pch, UINT ui) {
    // Keeps the length word plus the characters plus the terminator within a UINT byte count, so
    // neither the stored length nor the block size overflows.
    if (ui > (std::numeric_limits<UINT>::max() - sizeof(UINT)) / sizeof(OLECHAR) - 1) return nullptr;
    const size_t bytes = static_cast<size_t>(ui) * sizeof(OLECHAR);
    // Layout is length word, then ui characters, then terminator. For ui = 3 with two-byte
    // characters, the block is 4 + 6 + 2 = 12 bytes and the word stores 6.
    auto* block = static_cast<BYTE*>(CoTaskMemAlloc(sizeof(UINT) + bytes + sizeof(OLECHAR)));
    if (block == nullptr) return nullptr;
    const UINT length = static_cast<UINT>(bytes);
    std::memcpy(block, &length, sizeof length);
    auto* text = reinterpret_cast<OLECHAR*>(block + sizeof(UINT));
    if (pch != nullptr) std::memcpy(text, pch, bytes);
    else std::memset(text, 0, bytes);
    text[ui] = 0;
    return text;
}

void SysFreeString(BSTR bstrString) {
    if (bstrString != nullptr) CoTaskMemFree(LengthWord(bstrString));
}

UINT SysStringLen(BSTR bstr) {
    if (bstr == nullptr) return 0;
    UINT length = 0;
    std::memcpy(&length, LengthWord(bstr), sizeof length);
    // The word holds bytes, so a stored 6 becomes 3 characters.
    return length / sizeof(OLECHAR);
}

void VariantInit(VARIANTARG* pvarg) {
    if (pvarg == nullptr) return;
    // Zeroing also nulls the union, so VariantClear on a fresh variant frees nothing.
    std::memset(pvarg, 0, sizeof *pvarg);
    pvarg->vt = VT_EMPTY;
}

HRESULT VariantClear(VARIANTARG* pvarg) {
    if (pvarg == nullptr) return E_INVALIDARG;
    if (pvarg->vt == VT_BSTR) SysFreeString(pvarg->bstrVal);
    VariantInit(pvarg);
    return S_OK;
}

HRESULT VariantChangeType(VARIANTARG* pvargDest, const VARIANTARG* pvarSrc, USHORT, VARTYPE vt) {
    if (pvargDest == nullptr || pvarSrc == nullptr) return E_INVALIDARG;
    if (vt == VT_BSTR && pvarSrc->vt == VT_BSTR) {
        // The copy is made before the destination is touched, so converting a variant into itself
        // still reads the old string. A null source yields a zero-length allocated string.
        BSTR copy = SysAllocStringLen(pvarSrc->bstrVal, SysStringLen(pvarSrc->bstrVal));
        if (copy == nullptr && pvarSrc->bstrVal != nullptr) return E_OUTOFMEMORY;
        if (pvargDest != pvarSrc) VariantClear(pvargDest);
        else SysFreeString(pvargDest->bstrVal);
        pvargDest->vt = VT_BSTR;
        pvargDest->bstrVal = copy;
        return S_OK;
    }
    long long value = 0;
    if (!IsInteger(vt) || !ToInteger(*pvarSrc, &value)) return DISP_E_TYPEMISMATCH;
    VARIANTARG converted;
    VariantInit(&converted);
    // Built in a local, so on overflow the destination is left untouched. For example, VT_I4 -1 to
    // VT_UI4 fails the value < 0 test and returns DISP_E_OVERFLOW.
    if (!FromInteger(value, vt, &converted)) return DISP_E_OVERFLOW;
    // When destination and source are the same variant, its integer kind owns nothing, so no
    // clearing is needed.
    if (pvargDest != pvarSrc) VariantClear(pvargDest);
    *pvargDest = converted;
    return S_OK;
}
