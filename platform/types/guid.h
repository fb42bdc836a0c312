// Text form of GUIDs: "{6994AD05-93EF-11D0-A3CC-00A0C9223196}".
#pragma once

#include <optional>
#include <string>

#include "platform/types/wintypes.h"
#include "platform/types/wstr.h"

// Parses the braced form (braces optional, hex digits of either case).
std::optional<GUID> guid_parse(std::string_view text);
std::optional<GUID> guid_parse(wstring16_view text);

// Formats in the braced upper-case form.
std::string guid_format(const GUID& guid);
wstring16 guid_format_wide(const GUID& guid);

// Constant from the braced text; aborts on malformed text (for literals only).
GUID guid_literal(const char* text);

// Ordering so GUIDs can key maps.
struct GuidLess {
    bool operator()(const GUID& a, const GUID& b) const;
};
