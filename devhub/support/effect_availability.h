// Whether one of the maker's video or audio effects can run here: its
// library must be installed under the common program-files folder, and some
// effects are not offered on platform version 6.2.
#pragma once

#include "platform/types/wintypes.h"

// Answer values of *psResult.
constexpr SHORT kEffectAvailable = -1;
constexpr SHORT kEffectNotAvailable = 0;

// E_FAIL when psResult is null (nothing touched); otherwise S_OK with
// *psResult set. A name without a table entry tests the common
// program-files folder itself. A null name, a folder that cannot be found
// and a path that cannot be joined all mean not available. The device
// numbers say which device is asked about; they do not change the answer.
HRESULT CheckEffectAvailability(const WCHAR* pszEffectName, USHORT usVendorId, USHORT usProductId,
                                USHORT usRevision, SHORT* psResult);
