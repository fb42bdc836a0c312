// UTF-8 <-> UTF-16 conversion. Malformed input never fails a conversion:
// each bad sequence becomes one U+FFFD, so log lines and names stay readable.
#include <cstdint>

#include "platform/types/wstr.h"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Continuation bytes have the bit pattern 10xxxxxx.
bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one code point starting at text[pos] and advances pos past it.
// A malformed sequence consumes only the bytes that belonged to it.
char32_t decode_utf8(std::string_view text, size_t& pos) {
    // Precondition: pos < text.size(). The caller's loop guarantees it.
    const auto lead = static_cast<unsigned char>(text[pos++]);
    // A stray continuation byte (0x80 to 0xBF) or a byte from 0xF8 up reaches the final else and
    // yields one U+FFFD for that single byte.
    if (lead < 0x80) return lead;
    int extra = 0;
    char32_t cp = 0;
    char32_t min = 0;
    // The lead byte gives both the number of continuation bytes and the smallest code point that
    // length may carry. This lets overlong forms be refused below: C0 80 decodes to 0, which is
    // under 0x80.
    if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07, min = 0x10000;
    } else {
        return kReplacement;
    }
    for (int i = 0; i < extra; ++i) {
        // A missing or wrong continuation byte ends the sequence without being consumed, so
        // decoding resumes on it: "E2 41" yields U+FFFD then 'A'.
        if (pos >= text.size() || !is_continuation(static_cast<unsigned char>(text[pos]))) return kReplacement;
        cp = (cp << 6) | (static_cast<unsigned char>(text[pos++]) & 0x3F);
    }
    const bool surrogate = cp >= 0xD800 && cp <= 0xDFFF;
    // Anything above 0x10FFFF, and any surrogate, is not a character, so it is replaced.
    if (cp < min || cp > 0x10FFFF || surrogate) return kReplacement;
    return cp;
}

void append_utf16(wstring16& out, char32_t cp) {
    if (cp < 0x10000) {
        out.push_back(static_cast<char16_t>(cp));
        return;
    }
    // U+1F600 becomes 0xF600 here, then the high unit 0xD800 + 0x3D = 0xD83D and the low unit
    // 0xDC00 + 0x200 = 0xDE00.
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

// Decodes one code point from UTF-16; a lone surrogate becomes U+FFFD.
char32_t decode_utf16(wstring16_view text, size_t& pos) {
    const char16_t unit = text[pos++];
    if (unit < 0xD800 || unit > 0xDFFF) return unit;
    // A low surrogate first, or a high surrogate as the last unit, is replaced. A high surrogate
    // followed by a non-low unit leaves that unit to be decoded next.
    if (unit >= 0xDC00 || pos >= text.size()) return kReplacement;
    const char16_t low = text[pos];
    if (low < 0xDC00 || low > 0xDFFF) return kReplacement;
    ++pos;
    return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) + (low - 0xDC00);
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

wstring16 to_wide(std::string_view utf8) {
    wstring16 out;
    // Each UTF-8 byte yields at most one UTF-16 unit (four bytes give two), so the input size
    // bounds the output.
    out.reserve(utf8.size());
    for (size_t pos = 0; pos < utf8.size();) append_utf16(out, decode_utf8(utf8, pos));
    return out;
}

std::string to_utf8(wstring16_view wide) {
    std::string out;
    // UTF-8 can need up to three bytes per unit, so this is only a starting size.
    out.reserve(wide.size());
    for (size_t pos = 0; pos < wide.size();) append_utf8(out, decode_utf16(wide, pos));
    return out;
}

// A null pointer yields an empty string.
std::string to_utf8(const WCHAR* wide) { return wide ? to_utf8(wstring16_view(wide)) : std::string(); }
