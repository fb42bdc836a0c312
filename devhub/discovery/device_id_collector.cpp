/*
 * Reads an ID list in two queries, first the count and then the IDs, and retries up to four times
 * when the list grows in between. A first query that already succeeds means the list is empty.
 */
#include "devhub/discovery/device_id_collector.h"

#include <new>

#include "devhub/discovery/dev_explorer.h"

namespace {
// A list that keeps growing between the two questions this often is left for
// the next rebuild.
constexpr int kAttempts = 4;
}  // namespace

HRESULT CollectDeviceIds(const DeviceIdQuery& query, std::vector<LONG>* pIds) {
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        LONG lUnused = 0;
        DWORD dwCount = 0;
        DWORD dwNeeded = 0;
        HRESULT hr = query(&dwCount, &lUnused, &dwNeeded);
        if (hr == S_OK) {
            pIds->clear();
            return S_OK;
        }
        // Any other error is passed on as it is, and a success code other than S_OK becomes
        // E_FAIL.
        if (hr != RKDM_BUFFER_TOO_SMALL) return FAILED(hr) ? hr : E_FAIL;
        try {
            pIds->assign(dwNeeded, 0);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // If the list grew between the calls, say from 3 to 5 IDs, this second call reports the
        // buffer too small and the next attempt starts over.
        dwCount = dwNeeded;
        hr = query(&dwCount, pIds->data(), &dwNeeded);
        if (hr == S_OK) {
            pIds->resize(dwCount);
            return S_OK;
        }
        if (hr != RKDM_BUFFER_TOO_SMALL) return FAILED(hr) ? hr : E_FAIL;
    }
    return E_FAIL;
}
