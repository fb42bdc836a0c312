/*
 * Reads a product ID out of a lower-cased device path by finding a marker and converting the
 * hexadecimal digits after it, with 0 for any mismatch. ReadHex does the conversion for both
 * parsers and reports how many characters it took, which the device-path parser uses to step past
 * the vendor field.
 */
#include "checkup/camera_paths.h"

namespace {

int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// Up to width hexadecimal digits at the start of text: false when none.
bool ReadHex(wstring16_view text, size_t width, ULONG* value, size_t* used = nullptr) {
    size_t i = 0;
    *value = 0;
    size_t digits = 0;
    while (digits < width && i < text.size() && HexDigit(text[i]) >= 0) {
        *value = *value * 16 + static_cast<ULONG>(HexDigit(text[i]));
        ++i;
        ++digits;
    }
    if (used != nullptr) *used = i;
    return digits > 0;
}

}  // namespace

ULONG ProductIdInListPath(wstring16_view path) {
    const size_t at = path.find(u"pid_");
    // Only the first "pid_" counts: at index 0 it is refused even when another one follows later.
    if (at == wstring16_view::npos || at == 0) return 0;
    ULONG pid = 0;
    return ReadHex(path.substr(at + 4), 4, &pid) ? pid : 0;
}

ULONG ProductIdInDevicePath(wstring16_view path) {
    constexpr wstring16_view kStart = u"\\\\?\\usb#vid_";
    if (path.substr(0, kStart.size()) != kStart) return 0;
    path.remove_prefix(kStart.size());
    ULONG vid = 0;
    size_t used = 0;
    if (!ReadHex(path, 4, &vid, &used)) return 0;
    path.remove_prefix(used);
    constexpr wstring16_view kProduct = u"&pid_";
    if (path.substr(0, kProduct.size()) != kProduct) return 0;
    ULONG pid = 0;
    return ReadHex(path.substr(kProduct.size()), 4, &pid) ? pid : 0;
}
