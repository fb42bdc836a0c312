/*
 * Decides whether two device interface paths name the same interface: first by comparing them
 * whole, then with both reference strings cut off.
 */
#include "devhub/camera/device_interface_path.h"

#include "platform/types/wstr.h"

namespace {

// The path without its reference string; the whole path when it has none.
wstring16_view WithoutReference(wstring16_view path, bool* pbHadReference) {
    // Example: in x#y#{c}\global the last '\' comes after the last '#', so the view ends before
    // \global; in x#y#{c} no '\' follows the last '#', so the path stays whole.
    const size_t hash = path.rfind(u'#');
    const size_t slash = path.rfind(u'\\');
    *pbHadReference = hash != wstring16_view::npos && slash != wstring16_view::npos && slash > hash;
    return *pbHadReference ? path.substr(0, slash) : path;
}

}  // namespace

bool IsSameDeviceInterface(const WCHAR* pszFirst, const WCHAR* pszSecond) {
    if (pszFirst == nullptr || pszSecond == nullptr || *pszFirst == 0 || *pszSecond == 0) return false;
    if (wstr_icmp(pszFirst, pszSecond) == 0) return true;
    bool bFirstReference = false;
    bool bSecondReference = false;
    const wstring16_view first = WithoutReference(pszFirst, &bFirstReference);
    const wstring16_view second = WithoutReference(pszSecond, &bSecondReference);
    return bFirstReference && bSecondReference && wstr_iequal(first, second);
}
