// Text form of GUIDs: parsing, formatting and ordering.
#include "platform/types/guid.h"

#include <cstdio>
#include <cstdlib>
#include <tuple>

namespace {

// 32 hex digits plus 4 hyphens. The braced form adds 2 characters, so guid_format's buffer of
// kBareLength + 3 also has room for the terminator.
constexpr size_t kBareLength = 36;  // "6994AD05-93EF-11D0-A3CC-00A0C9223196"

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads `digits` hex digits at text[pos]; false if any is not a hex digit.
bool read_hex(std::string_view text, size_t pos, size_t digits, std::uint32_t& value) {
    // Shifts in one nibble per digit, so "93EF" gives 0x93EF. With at most 8 digits the 32-bit
    // value cannot overflow. The caller must make sure that pos + digits stays within the text.
    value = 0;
    for (size_t i = 0; i < digits; ++i) {
        const int v = hex_value(text[pos + i]);
        if (v < 0) return false;
        value = (value << 4) | static_cast<std::uint32_t>(v);
    }
    return true;
}

// Positions 8, 13, 18 and 23 separate the 8-4-4-4-12 digit groups. The indices are unchecked, so
// the caller must first confirm a length of 36.
bool hyphens_in_place(std::string_view bare) {
    return bare[8] == '-' && bare[13] == '-' && bare[18] == '-' && bare[23] == '-';
}

// Strips one pair of braces; a single unmatched brace makes the text invalid.
std::optional<std::string_view> strip_braces(std::string_view text) {
    // "{}" becomes an empty view, which parse_bare then rejects by length. A lone "{" has front
    // '{' but back not '}', so it is rejected here.
    const bool open = !text.empty() && text.front() == '{';
    const bool close = !text.empty() && text.back() == '}';
    if (open != close) return std::nullopt;
    if (open) text = text.substr(1, text.size() - 2);
    return text;
}

std::optional<GUID> parse_bare(std::string_view bare) {
    // The length check must come first, because hyphens_in_place and read_hex index the text
    // without bounds checks.
    if (bare.size() != kBareLength || !hyphens_in_place(bare)) return std::nullopt;
    GUID guid{};
    std::uint32_t part = 0;
    if (!read_hex(bare, 0, 8, guid.Data1)) return std::nullopt;
    if (!read_hex(bare, 9, 4, part)) return std::nullopt;
    guid.Data2 = static_cast<std::uint16_t>(part);
    if (!read_hex(bare, 14, 4, part)) return std::nullopt;
    guid.Data3 = static_cast<std::uint16_t>(part);
    // Data4 is read as eight two-digit pairs. Bytes 0-1 come from the fourth group, then the
    // hyphen at 23 is skipped, and bytes 2-7 come from the last group.
    static constexpr size_t kBytePositions[8] = {19, 21, 24, 26, 28, 30, 32, 34};
    for (size_t i = 0; i < 8; ++i) {
        if (!read_hex(bare, kBytePositions[i], 2, part)) return std::nullopt;
        guid.Data4[i] = static_cast<std::uint8_t>(part);
    }
    return guid;
}

}  // namespace

std::optional<GUID> guid_parse(std::string_view text) {
    const auto bare = strip_braces(text);
    return bare ? parse_bare(*bare) : std::nullopt;
}

std::optional<GUID> guid_parse(wstring16_view text) {
    std::string narrow;
    narrow.reserve(text.size());
    for (const WCHAR c : text) {
        // Rejecting each unit rather than dropping its high byte stops a non-ASCII unit from
        // narrowing into a valid hex digit.
        if (c > 0x7F) return std::nullopt;  // Only ASCII can be part of a GUID.
        narrow.push_back(static_cast<char>(c));
    }
    return guid_parse(std::string_view(narrow));
}

std::string guid_format(const GUID& guid) {
    char text[kBareLength + 3];
    // Data1 is cast to match %X's unsigned argument. Fields are zero-padded and upper-case, giving
    // 38 characters plus the terminator.
    std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1],
                  guid.Data4[2], guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
    return text;
}

wstring16 guid_format_wide(const GUID& guid) { return to_wide(guid_format(guid)); }

GUID guid_literal(const char* text) {
    // A null pointer is treated like malformed text: the message goes to stderr and the process
    // aborts, so this only returns a parsed value.
    const auto guid = text ? guid_parse(std::string_view(text)) : std::nullopt;
    if (!guid) {
        std::fprintf(stderr, "guid_literal: malformed GUID text \"%s\"\n", text ? text : "(null)");
        std::abort();
    }
    return *guid;
}

// Orders by numeric fields: Data1, then Data2, then Data3, then Data4 bytes by index. std::tie
// compares these lexicographically through references.
bool GuidLess::operator()(const GUID& a, const GUID& b) const {
    const auto key = [](const GUID& g) {
        return std::tie(g.Data1, g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                        g.Data4[5], g.Data4[6], g.Data4[7]);
    };
    return key(a) < key(b);
}
