/*
 * Answers whether a named effect can run by joining its table path onto the common program-files
 * folder and testing that the file exists. Before that it refuses the names listed for platform
 * version 6.2 when that version is running. The helpers are pure lookups over two fixed tables,
 * and CheckEffectAvailability turns every failure into the not-available answer.
 */
#include "devhub/support/effect_availability.h"

#include "platform/shell/shlobj.h"
#include "platform/shell/shlwapi.h"
#include "platform/sysinfo/sysinfo.h"
#include "platform/types/wstr.h"

namespace {

// "name=path", the path below the common program-files folder.
constexpr const WCHAR* kEffects[] = {
    u"Lumex=\\Deduder\\NBVFX\\Pindara.dll",     u"Mirrim=\\Deduder\\NBVFX\\Pindara.dll",
    u"Tomra 1.0=\\Deduder\\NBVFX\\Pindara.dll", u"Hushframe=\\Deduder\\NBVFX\\Quorbex.dll",
    u"Joylense=\\Deduder\\NBVFX\\Tarnix.dll",   u"VEILSCOPE=\\Deduder\\NBVFX\\Welbrin.dll",
};

// Not offered on platform version 6.2.
constexpr const WCHAR* kRestrictedOn62[] = {u"Mirrim", u"Joylense", u"Lumex", u"VEILSCOPE", u"Hushframe"};

// False when GetVersionExW fails, so the restriction is then not applied.
bool IsVersion62() {
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    return GetVersionExW(&info) && info.dwMajorVersion == 6 && info.dwMinorVersion == 2;
}

bool IsRestricted(wstring16_view name) {
    for (const WCHAR* pszRestricted : kRestrictedOn62)
        if (name == pszRestricted) return true;
    return false;
}

// The path of the first entry named exactly name; empty when none is.
wstring16 EffectPath(wstring16_view name) {
    for (const WCHAR* pszEntry : kEffects) {
        const wstring16_view entry(pszEntry);
        const size_t equals = entry.find(u'=');
        // The name is the text before the first '=' and the path is all after it; three names
        // share the same library path.
        if (entry.substr(0, equals) == name) return wstring16(entry.substr(equals + 1));
    }
    return {};
}

}  // namespace

HRESULT CheckEffectAvailability(const WCHAR* pszEffectName, USHORT, USHORT, USHORT, SHORT* psResult) {
    if (psResult == nullptr) return E_FAIL;
    *psResult = kEffectNotAvailable;
    if (pszEffectName == nullptr) return S_OK;
    const wstring16_view name(pszEffectName);
    if (IsRestricted(name) && IsVersion62()) return S_OK;
    WCHAR szPath[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, CSIDL_PROGRAM_FILES_COMMON, nullptr, SHGFP_TYPE_CURRENT, szPath))) return S_OK;
    const wstring16 relative = EffectPath(name);
    if (!relative.empty() && !PathAppendW(szPath, relative.c_str())) return S_OK;
    if (PathFileExistsW(szPath)) *psResult = kEffectAvailable;
    return S_OK;
}
