// The fixed-width types that cross the library's boundary. The interfaces
// were designed where "long" is 32 bits and a wide character is a 16-bit
// code unit; these names keep those widths on every host, and their Orv
// prefix keeps them apart from a client's own Windows-style declarations.
// Standard headers only: a client compiles this folder on its own.
#pragma once

#include <cstdint>

// The interfaces' "long": device IDs, device classes, counts.
using OrvLong = std::int32_t;
// The interfaces' "unsigned long": word counts and USB identifiers.
using OrvULong = std::uint32_t;
// One UTF-16 code unit of a text buffer.
using OrvWChar = char16_t;
// Every operation's result: 0 success, negative failure.
using OrvResult = std::int32_t;

static_assert(sizeof(OrvWChar) == 2, "text buffers hold 16-bit words");
