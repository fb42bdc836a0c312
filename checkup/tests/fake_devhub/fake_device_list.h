// The fake library's device list and the queries the device-manager object
// answers from it.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "devhub.h"
#include "platform/types/wintypes.h"

// One listed device: its class, id, vendor and product ids, and its name.
struct FakeDeviceEntry {
    LONG lDeviceType;
    LONG lDeviceId;
    ULONG nVid;
    ULONG nPid;
    std::u16string name;
};

class FakeDeviceList {
public:
    void Add(FakeDeviceEntry entry);
    void Remove(LONG lDeviceId);
    void Clear();

    LONG Count(LONG lDeviceType, LONG* plCount) const;
    LONG ByIndex(LONG lDeviceType, LONG lIndex, LONG* plDeviceId) const;
    LONG FriendlyName(LONG lDeviceId, WCHAR* pszName, ULONG* pdwWords) const;
    LONG Type(LONG lDeviceId, LONG* plDeviceType) const;
    LONG VidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) const;

private:
    // Expects m_lock to be held by the caller.
    const FakeDeviceEntry* Find(LONG lDeviceId) const;

    // Mutable so the const queries can lock it too.
    mutable std::mutex m_lock;
    std::vector<FakeDeviceEntry> m_devices;
};
