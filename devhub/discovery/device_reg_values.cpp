/*
 * Reads typed values from a device's driver key and REG_SZ strings from any open key. A wrong
 * type, a wrong size or a failed read counts as missing.
 */
#include "devhub/discovery/device_reg_values.h"

#include <algorithm>
#include <new>

#include "platform/types/wstr.h"

namespace {
constexpr DWORD kMaxBinaryBytes = 256;
constexpr DWORD kMaxStringBytes = 64 * 1024;

// SetupDi key functions report failure as INVALID_HANDLE_VALUE, so both that and null count as
// closed.
bool IsOpen(HKEY hKey) { return hKey && hKey != reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE); }
}  // namespace

// A failed open is kept, and every later read then yields nullopt.
CDriverKeyValues::CDriverKeyValues(const DeviceInterfaceRef& iface)
    : m_hKey(SetupDiOpenDevRegKey(iface.hDevInfo, iface.pDevInfoData, DICS_FLAG_GLOBAL, 0, DIREG_DRV,
                                  KEY_QUERY_VALUE)) {}

CDriverKeyValues::~CDriverKeyValues() {
    if (IsOpen(m_hKey)) RegCloseKey(m_hKey);
}

std::optional<DWORD> CDriverKeyValues::Dword(const WCHAR* pszName) const {
    if (!IsOpen(m_hKey)) return std::nullopt;
    DWORD dwType = REG_NONE;
    DWORD dwValue = 0;
    DWORD cbData = sizeof(dwValue);
    // The size check rejects a REG_DWORD stored with fewer than 4 bytes.
    if (RegQueryValueExW(m_hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(&dwValue), &cbData) !=
            ERROR_SUCCESS ||
        dwType != REG_DWORD || cbData != sizeof(dwValue))
        return std::nullopt;
    return dwValue;
}

std::optional<std::vector<BYTE>> CDriverKeyValues::Binary(const WCHAR* pszName) const {
    if (!IsOpen(m_hKey)) return std::nullopt;
    DWORD dwType = REG_NONE;
    BYTE buffer[kMaxBinaryBytes];
    DWORD cbData = sizeof(buffer);
    // A value larger than the 256-byte buffer fails the query and so reads as missing.
    if (RegQueryValueExW(m_hKey, pszName, nullptr, &dwType, buffer, &cbData) != ERROR_SUCCESS ||
        dwType != REG_BINARY || cbData > sizeof(buffer))
        return std::nullopt;
    try {
        return std::vector<BYTE>(buffer, buffer + cbData);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool ReadRegistryString(HKEY hKey, const WCHAR* pszName, WCHAR* pszOut, size_t capacity) {
    if (!IsOpen(hKey) || capacity == 0) return false;
    DWORD dwType = REG_NONE;
    DWORD cbData = 0;
    // The size query caps strings at 64 KiB before anything is allocated.
    if (RegQueryValueExW(hKey, pszName, nullptr, &dwType, nullptr, &cbData) != ERROR_SUCCESS || dwType != REG_SZ ||
        cbData > kMaxStringBytes)
        return false;
    std::u16string value;
    try {
        value.assign(cbData / sizeof(WCHAR) + 1, u'\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    DWORD cbRead = cbData;
    if (RegQueryValueExW(hKey, pszName, nullptr, &dwType, reinterpret_cast<BYTE*>(value.data()), &cbRead) !=
            ERROR_SUCCESS ||
        dwType != REG_SZ)
        return false;
    // Bytes become characters, so 12 bytes give 6. Taking the smaller of the two lengths keeps the
    // result within the characters allocated.
    value.resize(std::min<size_t>(cbRead, cbData) / sizeof(WCHAR));
    // The view stops at the first terminator, so a stored or embedded terminator ends the copied
    // text.
    wstr_copy(pszOut, capacity, wstring16_view(value.c_str()));
    return true;
}
