// Helpers for 16-bit wide strings (WCHAR = char16_t). The platform's own
// string functions work on this unit; these are the few the code needs.
#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

#include "platform/types/wintypes.h"

using wstring16 = std::u16string;
using wstring16_view = std::u16string_view;

// Length in code units, without the terminator. A null pointer has length 0.
size_t wstr_len(const WCHAR* s);

// Copies at most capacity-1 units and always terminates (when capacity > 0).
// Returns the number of units copied, without the terminator.
size_t wstr_copy(WCHAR* dst, size_t capacity, const WCHAR* src);
size_t wstr_copy(WCHAR* dst, size_t capacity, wstring16_view src);

// Case-insensitive comparison for ASCII letters (as the platform's ordinal
// case-insensitive compare does for the names and paths we use): <0, 0, >0.
int wstr_icmp(const WCHAR* a, const WCHAR* b);
int wstr_icmp(wstring16_view a, wstring16_view b);
bool wstr_iequal(wstring16_view a, wstring16_view b);
wstring16 wstr_lower(wstring16_view s);
wstring16 wstr_upper(wstring16_view s);

// Conversions between UTF-8 and UTF-16. Invalid input is replaced by U+FFFD.
wstring16 to_wide(std::string_view utf8);
std::string to_utf8(wstring16_view wide);
std::string to_utf8(const WCHAR* wide);

// printf-style formatting into a wide buffer, supporting the forms the code
// uses: %s (const char*), %ls / %S (const WCHAR*), %d %i %u %x %X %ld %lu %lx
// (32-bit), %lld %llu %llx, %p, %c, %%, with flags '-', '0', width and
// precision. %s text is UTF-8; %p prints every hex digit of the pointer in
// upper case. Always terminates; returns the units written or -1 when cut.
int wstr_format(WCHAR* dst, size_t capacity, const char* fmt, ...);
int wstr_vformat(WCHAR* dst, size_t capacity, const char* fmt, va_list args);
wstring16 wstr_printf(const char* fmt, ...);
