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
// A one-byte answer (yes 1 / no 0, a supported flag).
using OrvByte = std::uint8_t;

// A 128-bit identifier, such as a driver's property set, in the usual
// layout: one 32-bit, two 16-bit and eight 8-bit fields.
struct OrvGuid {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};

static_assert(sizeof(OrvWChar) == 2, "text buffers hold 16-bit words");
static_assert(sizeof(OrvGuid) == 16, "identifiers are 16 bytes");
