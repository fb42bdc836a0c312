// Length, bounded copy and ASCII case handling of 16-bit wide strings.
#include "platform/types/wstr.h"

#include <algorithm>

namespace {

// Only a-z shift. Every other unit, including non-ASCII letters, passes unchanged.
WCHAR ascii_upper(WCHAR c) { return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c; }
WCHAR ascii_lower(WCHAR c) { return (c >= u'A' && c <= u'Z') ? static_cast<WCHAR>(c - u'A' + u'a') : c; }

// Turns a null pointer into an empty view, so every pointer overload treats null as "".
wstring16_view view_of(const WCHAR* s) { return s ? wstring16_view(s) : wstring16_view(); }

}  // namespace

size_t wstr_len(const WCHAR* s) { return view_of(s).size(); }

size_t wstr_copy(WCHAR* dst, size_t capacity, const WCHAR* src) { return wstr_copy(dst, capacity, view_of(src)); }

size_t wstr_copy(WCHAR* dst, size_t capacity, wstring16_view src) {
    if (!dst || capacity == 0) return 0;
    // Copies min(size, capacity - 1) units: capacity 3 with "abc" copies 2 and puts the terminator
    // at index 2. The capacity == 0 check above keeps capacity - 1 from wrapping around.
    const size_t n = std::min(src.size(), capacity - 1);
    std::copy_n(src.data(), n, dst);
    dst[n] = 0;
    return n;
}

int wstr_icmp(const WCHAR* a, const WCHAR* b) { return wstr_icmp(view_of(a), view_of(b)); }

// Folds to upper case before comparing, as the platform's ordinal compare
// does, so that '_' sorts after letters consistently with it.
int wstr_icmp(wstring16_view a, wstring16_view b) {
    // Compares the common prefix only. If that ties, the shorter string sorts first, so "ab"
    // against "abc" gives -1.
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const WCHAR ca = ascii_upper(a[i]);
        const WCHAR cb = ascii_upper(b[i]);
        if (ca != cb) return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

// The size test skips the folding loop when the lengths differ.
bool wstr_iequal(wstring16_view a, wstring16_view b) { return a.size() == b.size() && wstr_icmp(a, b) == 0; }

// Copies the input, then lower-cases A-Z in place.
wstring16 wstr_lower(wstring16_view s) {
    wstring16 out(s);
    std::transform(out.begin(), out.end(), out.begin(), ascii_lower);
    return out;
}

wstring16 wstr_upper(wstring16_view s) {
    wstring16 out(s);
    std::transform(out.begin(), out.end(), out.begin(), ascii_upper);
    return out;
}
