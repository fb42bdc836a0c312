/*
 * Walks a fixed list of found devices with a cursor, making a new DeviceMoniker for each device
 * Next hands out. Skip stops at the end, Reset rewinds, and Clone copies the list and the cursor
 * into an enumerator that moves on its own.
 */
#include "platform/dshow/moniker_enumerator.h"

#include <new>

#include "platform/dshow/device_moniker.h"

namespace platform::dshow {

HRESULT MonikerEnumerator::Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) {
    if (rgelt == nullptr || (pceltFetched == nullptr && celt != 1)) return E_POINTER;
    ULONG fetched = 0;
    while (fetched < celt && m_next < m_devices.size()) {
        auto* moniker = new (std::nothrow) DeviceMoniker(m_devices[m_next]);
        // When allocation fails the loop stops, so the caller gets the monikers made so far and
        // S_FALSE.
        if (moniker == nullptr) break;
        rgelt[fetched++] = moniker;
        ++m_next;
    }
    if (pceltFetched != nullptr) *pceltFetched = fetched;
    return fetched == celt ? S_OK : S_FALSE;
}

HRESULT MonikerEnumerator::Skip(ULONG celt) {
    const size_t left = m_devices.size() - m_next;
    m_next += celt < left ? celt : left;
    return celt <= left ? S_OK : S_FALSE;
}

HRESULT MonikerEnumerator::Reset() {
    m_next = 0;
    return S_OK;
}

HRESULT MonikerEnumerator::Clone(IEnumMoniker** ppenum) {
    if (ppenum == nullptr) return E_POINTER;
    *ppenum = new (std::nothrow) MonikerEnumerator(m_devices, m_next);
    return *ppenum != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace platform::dshow
