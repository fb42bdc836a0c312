// The registry's key calls: open, create, close, delete and enumerate keys.
#include "platform/registry/registry.h"
#include "platform/registry/registry_store.h"

LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, HKEY* phkResult) {
    return RegistryStore::instance().open(hKey, lpSubKey, samDesired, phkResult);
}

LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPWSTR, DWORD, REGSAM samDesired, void*,
                        HKEY* phkResult, DWORD* lpdwDisposition) {
    return RegistryStore::instance().create(hKey, lpSubKey, samDesired, phkResult, lpdwDisposition);
}

LSTATUS RegCloseKey(HKEY hKey) { return RegistryStore::instance().close(hKey); }

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey) { return RegistryStore::instance().delete_key(hKey, lpSubKey); }

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey) { return RegistryStore::instance().delete_tree(hKey, lpSubKey); }

// Names come back terminated, with *lpcchName set to the length without the
// terminator; a buffer without room for name and terminator gets nothing.
LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD* lpcchName, DWORD*, LPWSTR lpClass,
                      DWORD* lpcchClass, void*) {
    if (!lpName || !lpcchName) return ERROR_INVALID_PARAMETER;
    return RegistryStore::instance().with_key(hKey, KEY_ENUMERATE_SUB_KEYS, [&](RegistryNode& key) -> LSTATUS {
        const RegistryNode* child = key.child_at(dwIndex);
        if (!child) return ERROR_NO_MORE_ITEMS;
        if (*lpcchName <= child->name().size()) return ERROR_MORE_DATA;
        *lpcchName = static_cast<DWORD>(wstr_copy(lpName, *lpcchName, child->name()));
        if (lpClass && lpcchClass && *lpcchClass > 0) {  // Keys here have no class.
            lpClass[0] = 0;
            *lpcchClass = 0;
        }
        return ERROR_SUCCESS;
    });
}
