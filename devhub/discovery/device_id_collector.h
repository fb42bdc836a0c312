// Reads a complete ID list from a query that answers "buffer too small" with
// the needed count: asks for the count, then for the IDs, and asks again when
// the list grew in between instead of taking a short answer for an empty one.
#pragma once

#include <functional>
#include <vector>

#include "platform/types/wintypes.h"

// The list query: *pdwCount is the capacity in, the count written out.
using DeviceIdQuery = std::function<HRESULT(DWORD* pdwCount, LONG* plIds, DWORD* pdwNeeded)>;

// S_OK with *pIds holding every ID; a failed query's result; E_OUTOFMEMORY;
// or E_FAIL when the list kept growing through every attempt.
HRESULT CollectDeviceIds(const DeviceIdQuery& query, std::vector<LONG>* pIds);
