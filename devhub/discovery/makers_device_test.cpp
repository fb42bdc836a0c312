/*
 * Decides whether a device is the maker's by checks run in a fixed order: custom type, a driver
 * probe (only for video capture), the vendor tag in the path, the manufacturer property, and
 * finally the driver key's flag. *pbIsMakers starts true, so each early return reports a match.
 * The only way the test itself fails is a missing manufacturer property.
 */
#include "devhub/discovery/makers_device_test.h"

#include "devhub/discovery/device_properties.h"
#include "devhub/discovery/explorer_device_types.h"
#include "platform/ks/ks.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"

namespace {
// Only the maker's camera driver supports this property set.
constexpr GUID kMakersProbeSet = {0x22CA01A0, 0xCD31, 0x11D0, {0x8B, 0x18, 0x00, 0xAA, 0x00, 0xCF, 0x90, 0xF9}};
// Kept lower-case because Contains lowers only the text, so a path holding "VID_2F7A" still
// matches.
constexpr WCHAR kMakersVendorTag[] = u"vid_2f7a";
constexpr WCHAR kMakersName[] = u"orvane";
constexpr size_t kManufacturerChars = 512;

// Opens the device and asks its driver whether it supports the probe property set, with no output
// buffer. Failing to open the device or a failed IOCTL both count as no. The handle is closed
// before the result is returned.
bool DriverAnswersProbe(const WCHAR* pszDevicePath) {
    HANDLE hDevice = CreateFileW(pszDevicePath, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (hDevice == INVALID_HANDLE_VALUE || !hDevice) return false;
    KSPROPERTY property{kMakersProbeSet, 0, KSPROPERTY_TYPE_SETSUPPORT};
    DWORD dwReturned = 0;
    const BOOL ok =
        DeviceIoControl(hDevice, IOCTL_KS_PROPERTY, &property, sizeof(property), nullptr, 0, &dwReturned, nullptr);
    CloseHandle(hDevice);
    return ok != FALSE;
}

bool Contains(const WCHAR* pszText, const WCHAR* pszLowerTag) {
    return wstr_lower(pszText).find(pszLowerTag) != wstring16::npos;
}
}  // namespace

bool TestMakersDevice(const DeviceInterfaceRef& iface, LONG lType, const CDriverKeyValues& values,
                      bool* pbIsMakers) {
    *pbIsMakers = true;
    // Custom types 4 and 5 count as the maker's without any further check.
    if (lType == RKDM_DEV_TYPE_CUSTOM_4 || lType == RKDM_DEV_TYPE_CUSTOM_5) return true;
    // Only video-capture records are probed, because the probe opens the device.
    if (lType == RKDM_DEV_TYPE_VIDEO_CAPTURE && DriverAnswersProbe(iface.pszDevicePath)) return true;
    if (Contains(iface.pszDevicePath, kMakersVendorTag)) return true;

    WCHAR szManufacturer[kManufacturerChars] = {};
    // The buffer size is given both in bytes and in characters.
    switch (ReadStringProperty(iface, SPDRP_MFG, sizeof(szManufacturer), szManufacturer, kManufacturerChars)) {
    case PropertyRead::Missing:
        *pbIsMakers = false;
        return false;
    case PropertyRead::Unreadable:
        // A manufacturer too long for the buffer is nobody we know.
        *pbIsMakers = false;
        // The test counts as made; only the device is judged not the maker's.
        return true;
    case PropertyRead::Ok:
        break;
    }
    if (Contains(szManufacturer, kMakersName)) return true;
    // Last fallback: a flag that is absent or fails the Dword read gives false, and any nonzero
    // value, such as 2, gives true.
    const auto isOrvDev = values.Dword(kRegIsOrvDev);
    *pbIsMakers = isOrvDev.has_value() && *isOrvDev != 0;
    return true;
}
