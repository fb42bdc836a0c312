/*
 * Builds a case-insensitive key by lowering ASCII A-Z only; a null name yields an empty key.
 */
#include "platform/windows/name_key.h"

namespace platform::windows {

std::u16string NameKey(LPCWSTR name) {
    std::u16string key;
    for (; name && *name; ++name) {
        WCHAR c = *name;
        key.push_back(c >= u'A' && c <= u'Z' ? static_cast<WCHAR>(c - u'A' + u'a') : c);
    }
    return key;
}

}  // namespace platform::windows
