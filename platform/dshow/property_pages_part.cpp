/*
 * Builds the page list that GetPages hands out. A set-support request probes the driver for each
 * property set. The two framework pages come first, then the installer's table entries, which are
 * read again from the registry on every call. The result goes back in one task-memory block that
 * the caller frees.
 */
#include "platform/dshow/property_pages_part.h"

#include <algorithm>
#include <vector>

#include "platform/com/com_memory.h"
#include "platform/registry/registry.h"
#include "platform/types/guid.h"

namespace platform::dshow {
namespace {

constexpr WCHAR kPageTableKey[] = u"Software\\Orvane\\Pellora\\ppagedbase";

// (set, page) pairs of the installer's table; entries that are not two
// identifiers are skipped.
std::vector<std::pair<GUID, CLSID>> PageTable() {
    std::vector<std::pair<GUID, CLSID>> table;
    HKEY key = nullptr;
    // A missing key simply means no installer pages.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPageTableKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return table;
    for (DWORD index = 0;; ++index) {
        WCHAR name[64] = {};
        DWORD nameChars = 64;
        WCHAR data[64] = {};
        // One WCHAR is held back from the size, so the zeroed last element stays a terminator for
        // the parsed text.
        DWORD dataBytes = sizeof data - sizeof(WCHAR);
        DWORD type = 0;
        const LSTATUS status =
            RegEnumValueW(key, index, name, &nameChars, nullptr, &type, reinterpret_cast<BYTE*>(data), &dataBytes);
        if (status == ERROR_NO_MORE_ITEMS) break;
        // A name longer than 63 characters comes back as an error and is skipped like a value that
        // is not a string; the index still advances to the next value.
        if (status != ERROR_SUCCESS || type != REG_SZ) continue;
        auto set = guid_parse(wstring16_view(name));
        auto page = guid_parse(wstring16_view(data));
        if (set && page) table.push_back({*set, *page});
    }
    RegCloseKey(key);
    return table;
}

}  // namespace

bool PropertyPagesPart::Offers(const GUID& set) {
    // The request carries no data buffer; success alone means the driver has the set.
    KSPROPERTY request = {set, 0, KSPROPERTY_TYPE_SETSUPPORT};
    return SUCCEEDED(Device().Property(&request, sizeof request, nullptr, 0));
}

HRESULT PropertyPagesPart::GetPages(CAUUID* pPages) {
    if (pPages == nullptr) return E_POINTER;
    pPages->cElems = 0;
    pPages->pElems = nullptr;
    std::vector<CLSID> pages;
    if (Offers(PROPSETID_VIDCAP_VIDEOPROCAMP)) pages.push_back(CLSID_VideoProcAmpPropertyPage);
    if (Offers(PROPSETID_VIDCAP_CAMERACONTROL)) pages.push_back(CLSID_CameraControlPropertyPage);
    for (const auto& [set, page] : PageTable())
        if (std::find(pages.begin(), pages.end(), page) == pages.end() && Offers(set)) pages.push_back(page);
    // With no page, the caller gets S_OK, a count of 0 and a null pointer, as set above.
    if (pages.empty()) return S_OK;
    // The caller frees this with CoTaskMemFree.
    auto* block = static_cast<GUID*>(CoTaskMemAlloc(pages.size() * sizeof(GUID)));
    if (block == nullptr) return E_OUTOFMEMORY;
    std::copy(pages.begin(), pages.end(), block);
    pPages->cElems = static_cast<ULONG>(pages.size());
    pPages->pElems = block;
    return S_OK;
}

}  // namespace platform::dshow
