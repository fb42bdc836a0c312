/*
 * Fills one device record from its interface in this order: path and type, overrides from the
 * driver key, hardware ID, maker test, friendly name, parent grouping, then exclusions. The type
 * is settled first because the friendly name and the default exclusions depend on it. A missing
 * hardware ID only leaves that field empty. A failure in any other step returns false with the
 * record partly filled.
 */
#include "devhub/discovery/device_setup.h"

#include "devhub/discovery/device_properties.h"
#include "devhub/discovery/device_reg_values.h"
#include "devhub/discovery/explorer_trace.h"
#include "devhub/discovery/makers_device_test.h"
#include "platform/types/wstr.h"

namespace {
constexpr DWORD kMaxDescriptionBytes = 64 * 1024;
constexpr DWORD kDefaultDepth = 1;

// Reads FriendlyName from the interface's key; an empty name counts as not found.
bool ReadInterfaceFriendlyName(const DeviceInterfaceRef& iface, FullLUIDListMember& record) {
    HKEY hKey = SetupDiOpenDeviceInterfaceRegKey(iface.hDevInfo, iface.pInterfaceData, 0, KEY_QUERY_VALUE);
    if (!hKey || hKey == reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE)) return false;
    const bool ok = ReadRegistryString(hKey, kRegFriendlyName, record.szFriendlyName, kDeviceStringChars);
    RegCloseKey(hKey);
    return ok && record.szFriendlyName[0] != u'\0';
}

// Capture records try the interface's friendly name first; otherwise every record falls back to
// the device description.
bool SetupFriendlyName(const DeviceInterfaceRef& iface, FullLUIDListMember& record) {
    const bool bStreaming =
        record.lDeviceType == RKDM_DEV_TYPE_VIDEO_CAPTURE || record.lDeviceType == RKDM_DEV_TYPE_AUDIO_CAPTURE;
    record.bHasFriendlyName =
        (bStreaming && ReadInterfaceFriendlyName(iface, record)) ||
        ReadStringProperty(iface, SPDRP_DEVICEDESC, kMaxDescriptionBytes, record.szFriendlyName, kDeviceStringChars) ==
            PropertyRead::Ok;
    return record.bHasFriendlyName;
}

// Groups the record under the ancestor dwDepth levels up. The default of 1 means the direct
// parent, 2 gives the grandparent, and 0 leaves the record ungrouped.
bool SetupParent(CDeviceStore& store, FullLUIDListMember& record, const CDriverKeyValues& values) {
    const DWORD dwDepth = values.Dword(kRegDevDepth).value_or(kDefaultDepth);
    if (dwDepth == 0) {
        record.lParentId = 0;
        return true;
    }
    DEVINST dnParent = record.dnDevInst;
    for (DWORD level = 0; level < dwDepth; ++level)
        if (CM_Get_Parent(&dnParent, dnParent, 0) != CR_SUCCESS) return false;
    // There is one parent record per ancestor node, and its ID comes from the same counter as
    // device IDs.
    ParentLUIDListMember* pParent = store.parents.FindByDevInst(dnParent);
    if (!pParent) pParent = store.parents.InsertNew(store.NextId(), dnParent);
    if (!pParent) return false;
    if (!pParent->children.Add(record.lDeviceId)) {
        // A parent left with no children is not kept.
        if (pParent->children.Count() == 0) store.parents.RemoveCurrent();  // the look-up made it current
        return false;
    }
    record.lParentId = pParent->lDeviceId;
    return true;
}

// Each byte of the registry list is one excluded type. Without the list, maker devices of
// RKDM_DEV_TYPE_VIDEO_CAPTURE and RKDM_DEV_TYPE_CUSTOM_4 exclude each other.
bool SetupExclusions(FullLUIDListMember& record, const CDriverKeyValues& values) {
    if (const auto types = values.Binary(kRegExclDevs)) {
        for (BYTE type : *types)
            if (!record.exclusions.Add(type)) return false;
        return true;
    }
    if (!record.bIsMakersDevice) return true;
    if (record.lDeviceType == RKDM_DEV_TYPE_VIDEO_CAPTURE) return record.exclusions.Add(RKDM_DEV_TYPE_CUSTOM_4);
    if (record.lDeviceType == RKDM_DEV_TYPE_CUSTOM_4) return record.exclusions.Add(RKDM_DEV_TYPE_VIDEO_CAPTURE);
    return true;
}
}  // namespace

bool SetupDevice(CDeviceStore& store, FullLUIDListMember& record, const DeviceInterfaceRef& iface, LONG lType) {
    EXPLORER_TRACE(u"SetupDevice: Entering...\n");
    wstr_copy(record.szDevicePath, kDeviceStringChars, iface.pszDevicePath);
    record.lDeviceType = lType;
    record.lOemDeviceType = 0;

    const CDriverKeyValues values(iface);
    // A nonzero custom type replaces the caller's type; a zero or missing value keeps it.
    if (const auto custom = values.Dword(kRegCustomDevType); custom && *custom != 0)
        record.lDeviceType = static_cast<LONG>(*custom);
    if (const auto oem = values.Dword(kRegOemType)) record.lOemDeviceType = static_cast<LONG>(*oem);

    if (ReadFirstHardwareId(iface, record.szPnPId, kDeviceStringChars) != PropertyRead::Ok) {
        record.szPnPId[0] = u'\0';
        DH_LOG(u"SetupDevice: Failed to Get PNP ID! Exiting...\n");
    }
    if (!TestMakersDevice(iface, record.lDeviceType, values, &record.bIsMakersDevice)) {
        DH_LOG(u"SetupDevice: Failed to Get IsOrvane! Exiting...\n");
        return false;
    }
    // A nonzero OEM type clears the maker flag after the test, which also drops the default
    // exclusions.
    if (record.lOemDeviceType != 0) record.bIsMakersDevice = false;
    if (!SetupFriendlyName(iface, record)) {
        DH_LOG(u"SetupDevice: Failed to Get Device Name! Exiting...\n");
        return false;
    }
    if (!SetupParent(store, record, values)) {
        DH_LOG(u"SetupDevice: Failed to Setup Parent! Exiting...\n");
        return false;
    }
    if (!SetupExclusions(record, values)) {
        DH_LOG(u"SetupDevice: Failed to Get Exclusion list! Exiting...\n");
        return false;
    }
    return true;
}
