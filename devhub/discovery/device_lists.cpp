/*
 * Linear look-ups over the device records, by notification handle or by path.
 */
#include "devhub/discovery/device_lists.h"

#include "platform/types/wstr.h"

FullLUIDListMember* CFullDeviceList::FindByNotifyHandle(HDEVNOTIFY hDevNotify) {
    // A null handle finds nothing, so records without a registration never match.
    if (!hDevNotify) return nullptr;
    for (FullLUIDListMember* record = First(); record; record = Next())
        if (record->hDevNotify == hDevNotify) return record;
    return nullptr;
}

FullLUIDListMember* CFullDeviceList::FindByPath(const WCHAR* pszDevicePath) {
    if (!pszDevicePath) return nullptr;
    for (FullLUIDListMember* record = First(); record; record = Next())
        if (wstr_icmp(record->szDevicePath, pszDevicePath) == 0) return record;
    return nullptr;
}
