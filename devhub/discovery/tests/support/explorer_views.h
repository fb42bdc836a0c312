// Small readers of the explorer's answers that keep the tests short.
#pragma once

#include <string>
#include <vector>

#include "devhub/discovery/dev_explorer.h"

namespace testing_support {

// EnumerateLUIDs with a buffer large enough; empty on failure.
std::vector<LONG> ListIds(CDevExplorer& explorer, LONG lType = RKDM_DEV_TYPE_ALL);
// GetLUIDInfo; the record is zero when the query failed.
RKDeviceInfoRecord Info(CDevExplorer& explorer, LONG lId);
// The visible device whose interface path contains the lower-case text and
// whose type is lType (any type when 0); 0 when there is none.
LONG FindDevice(CDevExplorer& explorer, const std::string& pathPart, LONG lType = RKDM_DEV_TYPE_ALL);
std::vector<LONG> Exclusions(CDevExplorer& explorer, LONG lId);
std::vector<LONG> Children(CDevExplorer& explorer, LONG lParentId);
std::string Utf8(const WCHAR* pszText);

}  // namespace testing_support
