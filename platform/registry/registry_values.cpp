// The registry's value calls: query, set, delete and enumerate values.
#include <cstring>

#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"

namespace {

wstring16_view name_of(LPCWSTR name) { return name ? wstring16_view(name) : wstring16_view(); }

// Hands a value's type and bytes to the caller: size only when data is null,
// ERROR_MORE_DATA with the needed size when the buffer is too small.
LSTATUS copy_data(const RegistryValue& value, DWORD* type, BYTE* data, DWORD* size) {
    if (type) *type = value.type;
    const auto needed = static_cast<DWORD>(value.data.size());
    if (!data) {
        if (size) *size = needed;
        return ERROR_SUCCESS;
    }
    const DWORD capacity = *size;
    *size = needed;
    if (capacity < needed) return ERROR_MORE_DATA;
    if (needed > 0) std::memcpy(data, value.data.data(), needed);
    return ERROR_SUCCESS;
}

}  // namespace

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD*, DWORD* lpType, BYTE* lpData, DWORD* lpcbData) {
    if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
    return RegistryStore::instance().with_key(hKey, KEY_QUERY_VALUE, [&](RegistryNode& key) -> LSTATUS {
        const RegistryValue* value = key.value(name_of(lpValueName));
        return value ? copy_data(*value, lpType, lpData, lpcbData) : ERROR_FILE_NOT_FOUND;
    });
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData) {
    if (!lpData && cbData > 0) return ERROR_INVALID_PARAMETER;
    return RegistryStore::instance().with_key(hKey, KEY_SET_VALUE, [&](RegistryNode& key) -> LSTATUS {
        key.set_value(name_of(lpValueName), dwType, lpData, cbData);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName) {
    return RegistryStore::instance().with_key(hKey, KEY_SET_VALUE, [&](RegistryNode& key) -> LSTATUS {
        return key.remove_value(name_of(lpValueName)) ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
    });
}

// The name is handled as RegEnumKeyExW handles key names; the data as
// RegQueryValueExW handles it.
LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, DWORD* lpcchValueName, DWORD*, DWORD* lpType,
                      BYTE* lpData, DWORD* lpcbData) {
    if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
    return RegistryStore::instance().with_key(hKey, KEY_QUERY_VALUE, [&](RegistryNode& key) -> LSTATUS {
        const RegistryValue* value = key.value_at(dwIndex);
        if (!value) return ERROR_NO_MORE_ITEMS;
        if (*lpcchValueName <= value->name.size()) return ERROR_MORE_DATA;
        *lpcchValueName = static_cast<DWORD>(wstr_copy(lpValueName, *lpcchValueName, value->name));
        return copy_data(*value, lpType, lpData, lpcbData);
    });
}
