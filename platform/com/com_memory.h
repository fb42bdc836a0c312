// The component runtime's shared task-memory allocator and the text form of
// class identifiers. Blocks one module allocates with CoTaskMemAlloc may be
// freed by another with CoTaskMemFree.
#pragma once

#include "platform/types/wintypes.h"

// Null when the size cannot be allocated. A size of 0 gives a valid block.
void* CoTaskMemAlloc(size_t cb);
// Accepts null.
void CoTaskMemFree(void* pv);

// *ppsz = the braced 38-character form in task memory (the caller frees it
// with CoTaskMemFree): S_OK, or E_OUTOFMEMORY (and *ppsz null).
HRESULT StringFromCLSID(const CLSID& clsid, LPWSTR* ppsz);
// Parses the braced form into *pclsid: S_OK, or E_INVALIDARG ("CO_E_CLASSSTRING")
// for text that is not one.
HRESULT CLSIDFromString(LPCWSTR psz, CLSID* pclsid);
