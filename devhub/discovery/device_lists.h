// The explorer's two record lists and the store that holds them together
// with the device-ID counter they share.
#pragma once

#include "devhub/discovery/device_records.h"
#include "devhub/discovery/record_list.h"

// Parent records.
class CDeviceList : public CRecordList<ParentLUIDListMember> {};

// Device records, with the extra look-ups the notifications need.
class CFullDeviceList : public CRecordList<FullLUIDListMember> {
public:
    FullLUIDListMember* FindByNotifyHandle(HDEVNOTIFY hDevNotify);
    // The record of the interface path, compared ignoring case.
    FullLUIDListMember* FindByPath(const WCHAR* pszDevicePath);
};

// Everything one enumeration produces. A full enumeration fills a fresh store
// and swaps it in only when it succeeded.
struct CDeviceStore {
    CFullDeviceList devices;
    CDeviceList parents;
    LONG lLastId = 0;  // IDs are ++lLastId, shared by devices and parents

    LONG NextId() { return ++lLastId; }
};
