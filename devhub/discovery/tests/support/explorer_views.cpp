/*
 * Thin readers over the explorer's queries: ListIds and ReadIds pass a fixed buffer and shrink the
 * vector to the count written, Info zeroes the record on failure, and FindDevice walks ListIds and
 * Info to match a path fragment.
 */
#include "devhub/discovery/tests/support/explorer_views.h"

#include "platform/types/wstr.h"

namespace testing_support {

std::vector<LONG> ListIds(CDevExplorer& explorer, LONG lType) {
    std::vector<LONG> ids(4096);
    DWORD dwCount = static_cast<DWORD>(ids.size());
    DWORD dwNeeded = 0;
    // Anything but S_OK, other success codes included, gives an empty list; dwNeeded is never
    // read.
    if (explorer.EnumerateLUIDs(lType, &dwCount, ids.data(), &dwNeeded) != S_OK) return {};
    ids.resize(dwCount);
    return ids;
}

RKDeviceInfoRecord Info(CDevExplorer& explorer, LONG lId) {
    RKDeviceInfoRecord info{};
    if (FAILED(explorer.GetLUIDInfo(lId, &info))) info = RKDeviceInfoRecord{};
    return info;
}

LONG FindDevice(CDevExplorer& explorer, const std::string& pathPart, LONG lType) {
    for (LONG lId : ListIds(explorer, lType)) {
        const RKDeviceInfoRecord info = Info(explorer, lId);
        // The path is lowered before the search, so pathPart matches only when it is written in
        // lower case.
        if (to_utf8(wstr_lower(info.szDevicePath)).find(pathPart) != std::string::npos) return lId;
    }
    return 0;
}

namespace {
template <class Query>
std::vector<LONG> ReadIds(Query query) {
    std::vector<LONG> ids(64);
    DWORD dwCount = static_cast<DWORD>(ids.size());
    DWORD dwNeeded = 0;
    // A failed query answers the single value -1, so a test can tell it from an empty list.
    if (query(&dwCount, ids.data(), &dwNeeded) != S_OK) return {-1};
    ids.resize(dwCount);
    return ids;
}
}  // namespace

std::vector<LONG> Exclusions(CDevExplorer& explorer, LONG lId) {
    return ReadIds([&](DWORD* c, LONG* ids, DWORD* n) { return explorer.GetDeviceExclusions(lId, c, ids, n); });
}

std::vector<LONG> Children(CDevExplorer& explorer, LONG lParentId) {
    return ReadIds([&](DWORD* c, LONG* ids, DWORD* n) { return explorer.GetChildren(lParentId, c, ids, n); });
}

std::string Utf8(const WCHAR* pszText) { return to_utf8(pszText); }

}  // namespace testing_support
