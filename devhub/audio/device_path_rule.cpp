/*
 * Two device paths name one device when the text before the first "#{" matches, ignoring case:
 * "ab#{x" and "AB#{y" do; a null or "#{"-less path never does.
 */
#include "devhub/audio/device_path_rule.h"

#include "platform/types/wstr.h"

bool IsSameDevicePath(const WCHAR* pszFirst, const WCHAR* pszSecond) {
    if (pszFirst == nullptr || pszSecond == nullptr) return false;
    const wstring16_view first(pszFirst);
    const wstring16_view second(pszSecond);
    const size_t first_end = first.find(u"#{");
    const size_t second_end = second.find(u"#{");
    if (first_end == wstring16_view::npos || second_end == wstring16_view::npos) return false;
    return wstr_iequal(first.substr(0, first_end), second.substr(0, second_end));
}
