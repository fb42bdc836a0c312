/*
 * Searches the present device interfaces of one category through SetupAPI. It returns the first
 * path whose lowercased form contains the fragment, or an empty string.
 */
#include "devhub/camera/tests/ks_device/interface_paths.h"

#include <vector>

#include "platform/setupapi/setupapi.h"

namespace devhub_test {

wstring16 FindInterfacePath(const GUID& category, const char* pszFragment) {
    HDEVINFO hSet = SetupDiGetClassDevsW(&category, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (hSet == INVALID_HANDLE_VALUE) return {};
    wstring16 found;
    SP_DEVICE_INTERFACE_DATA data{sizeof(SP_DEVICE_INTERFACE_DATA)};
    // The loop ends at the first match, or when enumeration reports no further interface.
    for (DWORD i = 0; found.empty() && SetupDiEnumDeviceInterfaces(hSet, nullptr, &category, i, &data); ++i) {
        DWORD dwSize = 0;
        // This first call only asks for the size that the detail structure needs.
        SetupDiGetDeviceInterfaceDetailW(hSet, &data, nullptr, 0, &dwSize, nullptr);
        std::vector<BYTE> buffer(dwSize + 2);
        auto* pDetail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        pDetail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(hSet, &data, pDetail, dwSize, nullptr, nullptr)) continue;
        // The path text starts right after the cbSize DWORD of the detail structure.
        const wstring16 path(reinterpret_cast<const WCHAR*>(buffer.data() + sizeof(DWORD)));
        // Only the path is lowercased, so the fragment must be given in small letters to match.
        if (wstr_lower(path).find(to_wide(pszFragment)) != wstring16::npos) found = path;
    }
    // The list is destroyed after every search, whether or not a path was found.
    SetupDiDestroyDeviceInfoList(hSet);
    return found;
}

}  // namespace devhub_test
