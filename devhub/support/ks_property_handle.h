// A small kernel-streaming property accessor over one device handle: one it
// opened itself from an interface path, or one the caller lends it. It
// closes what it opened when released.
#pragma once

#include "platform/types/wintypes.h"

class CKsPropertyHandle {
public:
    CKsPropertyHandle() = default;
    ~CKsPropertyHandle() { Close(); }
    CKsPropertyHandle(const CKsPropertyHandle&) = delete;
    CKsPropertyHandle& operator=(const CKsPropertyHandle&) = delete;

    // With an existing handle: uses it (and never closes it), S_OK.
    // Otherwise opens the path (read and write, shared for both); S_OK, or
    // E_FAIL without a handle when the path is empty or cannot be opened.
    HRESULT Open(HANDLE hExisting, const WCHAR* pszPath);
    // KSPROPERTY {set, id, SET}; the data travels in the output position.
    HRESULT Set(const GUID* pSet, ULONG ulId, ULONG ulSize, const void* pData);
    // {set, id, GET}; on success *pulSize is the byte count returned.
    HRESULT Get(const GUID* pSet, ULONG ulId, ULONG* pulSize, void* pData);
    // {set, 0, SETSUPPORT}, no output.
    HRESULT QuerySetSupport(const GUID* pSet);
    // Closes an opened handle (a lent one is only forgotten).
    void Close();

private:
    HRESULT Request(const GUID* pSet, ULONG ulId, ULONG ulFlags, void* pData, ULONG ulSize, ULONG* pulReturned);

    HANDLE m_hDevice = nullptr;
    bool m_bOwned = false;
};
