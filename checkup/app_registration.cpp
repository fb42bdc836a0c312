/*
 * Creates or opens the application ID key under HKEY_CLASSES_ROOT and sets its default value, or
 * deletes the key with all its subkeys.
 */
#include "checkup/app_registration.h"

#include "platform/types/wstr.h"

LSTATUS RegisterAppId() {
    HKEY hKey = nullptr;
    LSTATUS status = RegCreateKeyExW(HKEY_CLASSES_ROOT, kAppIdKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                                     nullptr, &hKey, nullptr);
    if (status != ERROR_SUCCESS) return status;
    // The size is in bytes and includes the terminator: 11 characters plus one, times two, is 24.
    const DWORD cbValue = static_cast<DWORD>((wstr_len(kAppIdValue) + 1) * sizeof(WCHAR));
    status = RegSetValueExW(hKey, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(kAppIdValue), cbValue);
    RegCloseKey(hKey);
    return status;
}

LSTATUS UnregisterAppId() {
    const LSTATUS status = RegDeleteTreeW(HKEY_CLASSES_ROOT, kAppIdKey);
    return status == ERROR_FILE_NOT_FOUND ? ERROR_SUCCESS : status;
}
