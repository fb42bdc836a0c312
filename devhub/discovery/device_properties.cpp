/*
 * Reads a device registry property with a size query, then reads it into a buffer one character
 * longer and copies the string out, cut to the caller's capacity.
 */
#include "devhub/discovery/device_properties.h"

#include <new>
#include <string>

#include "platform/registry/registry.h"
#include "platform/types/wstr.h"

namespace {
constexpr DWORD kMaxHardwareIdBytes = 32 * 1024;

// Reads the raw value; pValue holds it followed by a terminator of our own.
PropertyRead ReadRaw(const DeviceInterfaceRef& iface, DWORD dwProperty, DWORD dwMaxBytes, DWORD dwWantedType,
                     std::u16string* pValue) {
    DWORD dwType = REG_NONE;
    DWORD cbRequired = 0;
    if (SetupDiGetDeviceRegistryPropertyW(iface.hDevInfo, iface.pDevInfoData, dwProperty, &dwType, nullptr, 0,
                                          &cbRequired))
        return PropertyRead::Unreadable;  // an empty value
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return PropertyRead::Missing;
    // A size of zero or one above the cap counts as unreadable; the cap is 32 KiB for hardware
    // IDs.
    if (cbRequired == 0 || cbRequired > dwMaxBytes) return PropertyRead::Unreadable;
    try {
        // For example, 10 bytes give 6 characters: the read fills 5 and the last one stays a
        // terminator.
        pValue->assign(cbRequired / sizeof(WCHAR) + 1, u'\0');
    } catch (const std::bad_alloc&) {
        return PropertyRead::Unreadable;
    }
    DWORD cbRead = 0;
    // Only cbRequired bytes are offered, so the extra character is never written. A value of
    // another type is refused.
    if (!SetupDiGetDeviceRegistryPropertyW(iface.hDevInfo, iface.pDevInfoData, dwProperty, &dwType,
                                           reinterpret_cast<BYTE*>(pValue->data()), cbRequired, &cbRead) ||
        dwType != dwWantedType)
        return PropertyRead::Unreadable;
    return PropertyRead::Ok;
}
}  // namespace

// A multi-string separates its entries with terminators, so copying it as one string yields just
// the first ID.
PropertyRead ReadFirstHardwareId(const DeviceInterfaceRef& iface, WCHAR* pszOut, size_t capacity) {
    std::u16string value;
    const PropertyRead result = ReadRaw(iface, SPDRP_HARDWAREID, kMaxHardwareIdBytes, REG_MULTI_SZ, &value);
    if (result != PropertyRead::Ok) return result;
    // The first string ends at the first terminator, which ReadRaw guarantees.
    wstr_copy(pszOut, capacity, value.c_str());
    return PropertyRead::Ok;
}

PropertyRead ReadStringProperty(const DeviceInterfaceRef& iface, DWORD dwProperty, DWORD dwMaxBytes, WCHAR* pszOut,
                                size_t capacity) {
    std::u16string value;
    const PropertyRead result = ReadRaw(iface, dwProperty, dwMaxBytes, REG_SZ, &value);
    if (result != PropertyRead::Ok) return result;
    wstr_copy(pszOut, capacity, value.c_str());
    return PropertyRead::Ok;
}
