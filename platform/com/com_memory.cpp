/*
 * Backs task memory with the C heap and converts class identifiers between GUID and their braced
 * text form. The caller owns the string that StringFromCLSID allocates.
 */
#include "platform/com/com_memory.h"

#include <cstdlib>

#include "platform/types/guid.h"
#include "platform/types/wstr.h"

// A zero size is rounded up to one byte, so a zero-size request asks malloc for a real block.
void* CoTaskMemAlloc(size_t cb) { return std::malloc(cb == 0 ? 1 : cb); }

void CoTaskMemFree(void* pv) { std::free(pv); }

HRESULT StringFromCLSID(const CLSID& clsid, LPWSTR* ppsz) {
    if (ppsz == nullptr) return E_INVALIDARG;
    *ppsz = nullptr;
    const wstring16 text = guid_format_wide(clsid);
    auto* pszCopy = static_cast<WCHAR*>(CoTaskMemAlloc((text.size() + 1) * sizeof(WCHAR)));
    if (pszCopy == nullptr) return E_OUTOFMEMORY;
    // The buffer holds text.size() + 1 characters, so the copy has room for its terminator.
    wstr_copy(pszCopy, text.size() + 1, text);
    *ppsz = pszCopy;
    return S_OK;
}

HRESULT CLSIDFromString(LPCWSTR psz, CLSID* pclsid) {
    if (psz == nullptr || pclsid == nullptr) return E_INVALIDARG;
    const wstring16_view text(psz);
    // Only the braced form names a class here.
    if (text.size() != 38 || text.front() != u'{' || text.back() != u'}') return E_INVALIDARG;
    const auto parsed = guid_parse(text);
    if (!parsed) return E_INVALIDARG;
    *pclsid = *parsed;
    return S_OK;
}
