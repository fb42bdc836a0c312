/*
 * Walks the same way as MonikerEnumerator, but over monikers held since construction. Next hands
 * out those held objects, each with a reference of its own, and a clone shares them.
 */
#include "platform/dshow/moniker_list.h"

#include <new>

namespace platform::dshow {

HRESULT MonikerList::Next(ULONG celt, IMoniker** rgelt, ULONG* pceltFetched) {
    if (rgelt == nullptr || (pceltFetched == nullptr && celt != 1)) return E_POINTER;
    ULONG fetched = 0;
    while (fetched < celt && m_next < m_monikers.size()) rgelt[fetched++] = ComPtr<IMoniker>(m_monikers[m_next++]).Detach();
    if (pceltFetched != nullptr) *pceltFetched = fetched;
    return fetched == celt ? S_OK : S_FALSE;
}

HRESULT MonikerList::Skip(ULONG celt) {
    // Example: with 4 monikers and the cursor at 3, Skip(2) finds left = 1, moves the cursor to 4
    // and answers S_FALSE.
    const size_t left = m_monikers.size() - m_next;
    m_next += celt < left ? celt : left;
    return celt <= left ? S_OK : S_FALSE;
}

HRESULT MonikerList::Reset() {
    m_next = 0;
    return S_OK;
}

HRESULT MonikerList::Clone(IEnumMoniker** ppenum) {
    if (ppenum == nullptr) return E_POINTER;
    *ppenum = new (std::nothrow) MonikerList(m_monikers, m_next);
    return *ppenum != nullptr ? S_OK : E_OUTOFMEMORY;
}

}  // namespace platform::dshow
