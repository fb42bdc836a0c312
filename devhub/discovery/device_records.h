// The explorer's records: one device record per accepted device interface,
// and one parent record per device-tree node that groups device records.
#pragma once

#include "devhub/discovery/explorer_device_types.h"
#include "devhub/discovery/rk_device_info_record.h"
#include "devhub/discovery/value_set.h"
#include "platform/setupapi/setupapi.h"

// One device interface the explorer accepted (FullLUIDListMember). Strings
// hold at most kDeviceStringChars - 1 characters and are always terminated.
struct FullLUIDListMember {
    FullLUIDListMember() = default;
    FullLUIDListMember(const FullLUIDListMember&) = delete;
    FullLUIDListMember& operator=(const FullLUIDListMember&) = delete;
    // Drops the per-device notification registration, if any.
    ~FullLUIDListMember();

    LONG lDeviceId = 0;
    DEVINST dnDevInst = 0;
    WCHAR szDevicePath[kDeviceStringChars] = {};
    WCHAR szFriendlyName[kDeviceStringChars] = {};
    LONG lDeviceType = RKDM_DEV_TYPE_UNKNOWN;
    LONG lOemDeviceType = 0;
    LONG lParentId = 0;
    WCHAR szPnPId[kDeviceStringChars] = {};
    CValueSet exclusions;  // explorer device types whose siblings exclude this one
    HDEVNOTIFY hDevNotify = nullptr;
    bool bIsMakersDevice = false;
    bool bValid = false;          // fully set up
    bool bStale = false;          // not seen again yet in a re-enumeration
    bool bRemovePending = false;  // the platform announced its removal
    bool bHasFriendlyName = false;

    // Queries see only records that are set up and not about to go.
    bool IsVisible() const { return bValid && !bRemovePending; }
};

// A device-tree node that groups device records (ParentLUIDListMember).
struct ParentLUIDListMember {
    LONG lDeviceId = 0;  // from the same counter as device records
    DEVINST dnDevInst = 0;
    CValueSet children;  // device IDs of the grouped device records
};
