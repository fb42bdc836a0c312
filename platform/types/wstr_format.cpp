// The printf-style wide formatter. Numbers go through the C library one
// conversion at a time (with the platform's 32-bit "l" translated away);
// strings, characters and pointers are laid out here because the C library
// knows nothing of 16-bit strings.
#include <cstdio>
#include <string>

#include "platform/types/wstr.h"

namespace {

// va_list wrapped so it can be handed to helpers by reference portably.
struct ArgList {
    // Every helper consumes arguments from this one list, so conversions must read them in the
    // same order the format names them. Wrapping the va_list in a struct sidesteps its array type
    // on some ABIs when it is passed by reference.
    va_list ap;
};

// kLong is parsed from "l" but never handed to the C library: the signed and unsigned paths treat
// it like kDefault and read a 32-bit int.
enum class Length { kDefault, kShort, kLong, kLongLong };

// One parsed conversion: "%-08.3lld" -> flags "-0", width 8, precision 3.
struct ConversionSpec {
    std::string flags;
    // -1 means no width was given. Once parsed, the width is kept non-negative by turning a
    // negative '*' value into the '-' flag.
    int width = -1;
    // -1 means no precision. A '.' followed by no digits yields 0, as in printf.
    int precision = -1;
    Length length = Length::kDefault;
    char conversion = 0;
};

bool is_flag(char c) { return c == '-' || c == '0' || c == '+' || c == ' ' || c == '#'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// A '*' takes the next int argument, which may be negative; otherwise the decimal digits at p are
// read, so "12.3" yields 12 and leaves p on '.'. With neither, it returns 0 without moving p.
int parse_count(const char*& p, ArgList& args) {
    if (*p == '*') {
        ++p;
        return va_arg(args.ap, int);
    }
    int value = 0;
    while (is_digit(*p)) value = value * 10 + (*p++ - '0');
    return value;
}

// Only "h", "l" and "ll" are recognised. In "%hhd" the second 'h' becomes the conversion character
// and falls to the unknown case.
Length parse_length(const char*& p) {
    if (*p == 'h') {
        ++p;
        return Length::kShort;
    }
    if (*p != 'l') return Length::kDefault;
    ++p;
    if (*p != 'l') return Length::kLong;
    ++p;
    return Length::kLongLong;
}

// Parses what follows a '%'; p ends just past the conversion character.
ConversionSpec parse_spec(const char*& p, ArgList& args) {
    // The order matches printf: flags, width, precision, length, conversion. A '*' width or
    // precision consumes its argument here, before the value it governs.
    ConversionSpec spec;
    while (is_flag(*p)) spec.flags.push_back(*p++);
    if (*p == '*' || is_digit(*p)) {
        spec.width = parse_count(p, args);
        if (spec.width < 0) {  // A negative '*' width means left-justified.
            spec.flags.push_back('-');
            spec.width = -spec.width;
        }
    }
    if (*p == '.') {
        ++p;
        spec.precision = parse_count(p, args);
    }
    spec.length = parse_length(p);
    // At the end of the format the conversion is '\0' and p is not advanced, so format_all's loop
    // stops on the terminator.
    spec.conversion = *p;
    if (*p) ++p;
    return spec;
}

// Rebuilds a narrow spec with the given length text in place of the parsed one: flags "-0", width
// 8, precision 3, "ll" and 'd' give "%-08.3lld".
std::string c_spec(const ConversionSpec& spec, const char* length) {
    std::string text = "%" + spec.flags;
    if (spec.width >= 0) text += std::to_string(spec.width);
    if (spec.precision >= 0) text += "." + std::to_string(spec.precision);
    return text + length + spec.conversion;
}

template <typename T>
void append_number(wstring16& out, const ConversionSpec& spec, const char* length, T value) {
    const std::string format = c_spec(spec, length);
    // The first call only measures. snprintf's count excludes the terminator, so the second call
    // gets size+1, and its null lands on the string's own terminator.
    const int needed = std::snprintf(nullptr, 0, format.c_str(), value);
    // Empty output, as from "%.0d" with 0, and an encoding error both append nothing.
    if (needed <= 0) return;
    std::string text(static_cast<size_t>(needed), '\0');
    std::snprintf(text.data(), text.size() + 1, format.c_str(), value);
    out.append(text.begin(), text.end());  // Digits and signs are ASCII.
}

void append_signed(wstring16& out, const ConversionSpec& spec, ArgList& args) {
    switch (spec.length) {
        case Length::kLongLong: return append_number(out, spec, "ll", va_arg(args.ap, long long));
        // A short arrives promoted to int. It is narrowed to short to drop the high bits and
        // widened back for a plain spec, since the "h" is not passed on.
        case Length::kShort: return append_number(out, spec, "", static_cast<int>(static_cast<short>(va_arg(args.ap, int))));
        default: return append_number(out, spec, "", va_arg(args.ap, int));  // The platform's long is 32-bit.
    }
}

void append_unsigned(wstring16& out, const ConversionSpec& spec, ArgList& args) {
    switch (spec.length) {
        case Length::kLongLong: return append_number(out, spec, "ll", va_arg(args.ap, unsigned long long));
        case Length::kShort:
            // The unsigned counterpart of the short case: promoted to unsigned, cut to 16 bits,
            // then widened, so 0x12345 prints as 0x2345.
            return append_number(out, spec, "", static_cast<unsigned>(static_cast<unsigned short>(va_arg(args.ap, unsigned))));
        default: return append_number(out, spec, "", va_arg(args.ap, unsigned));
    }
}

// Pads text to the field width with blanks, on the left unless '-' is given.
void append_padded(wstring16& out, const ConversionSpec& spec, wstring16_view text) {
    // A width of 0 or -1 means no padding. Text longer than the width is never cut here: width 3
    // with "12345" gives fill 0. Padding is always blanks, even with the '0' flag.
    const size_t width = spec.width > 0 ? static_cast<size_t>(spec.width) : 0;
    const size_t fill = width > text.size() ? width - text.size() : 0;
    const bool left = spec.flags.find('-') != std::string::npos;
    if (!left) out.append(fill, u' ');
    out.append(text);
    if (left) out.append(fill, u' ');
}

void append_string(wstring16& out, const ConversionSpec& spec, ArgList& args) {
    // 'S', or 's' with "l", takes a 16-bit string. Plain 's' takes a narrow string, which to_wide
    // decodes as UTF-8.
    const bool wide = spec.conversion == 'S' || spec.length == Length::kLong;
    wstring16 text;
    if (wide) {
        const WCHAR* s = va_arg(args.ap, const WCHAR*);
        // A null argument prints "(null)", and any precision then cuts that text too.
        text = s ? wstring16(s) : wstring16(u"(null)");
    } else {
        const char* s = va_arg(args.ap, const char*);
        text = to_wide(s ? s : "(null)");
    }
    // Precision counts UTF-16 units, not characters: "%.3ls" on "abcdef" keeps "abc".
    if (spec.precision >= 0 && text.size() > static_cast<size_t>(spec.precision))
        text.resize(static_cast<size_t>(spec.precision));
    append_padded(out, spec, text);
}

// Pointers print as the platform does: all hex digits of the pointer, upper case.
void append_pointer(wstring16& out, const ConversionSpec& spec, ArgList& args) {
    const auto value = reinterpret_cast<std::uintptr_t>(va_arg(args.ap, void*));
    // Two hex digits per byte plus the terminator: 17 chars on a 64-bit build.
    char text[2 * sizeof(void*) + 1];
    // Zero-filled to the full pointer width, 16 digits on a 64-bit build. Only the field width is
    // then applied, through append_padded; precision and '#' have no effect.
    std::snprintf(text, sizeof(text), "%0*llX", static_cast<int>(2 * sizeof(void*)),
                  static_cast<unsigned long long>(value));
    const std::string digits(text);
    append_padded(out, spec, wstring16(digits.begin(), digits.end()));
}

// source is the conversion's own text from '%' to its end. It is used only to echo unknown forms.
void append_conversion(wstring16& out, const ConversionSpec& spec, ArgList& args, std::string_view source) {
    switch (spec.conversion) {
        case 'd': case 'i': return append_signed(out, spec, args);
        case 'u': case 'x': case 'X': case 'o': return append_unsigned(out, spec, args);
        case 's': case 'S': return append_string(out, spec, args);
        case 'p': return append_pointer(out, spec, args);
        // The char argument arrives promoted to int, and its value becomes one UTF-16 unit
        // directly, without UTF-8 decoding.
        case 'c': return append_padded(out, spec, wstring16(1, static_cast<WCHAR>(va_arg(args.ap, int))));
        // "%%" consumes no argument and ignores any width or flags.
        case '%': out.push_back(u'%'); return;
        default: out += to_wide(source);  // Unknown forms are shown as written.
    }
}

wstring16 format_all(const char* fmt, ArgList& args) {
    wstring16 out;
    std::string literal;
    // A null fmt yields an empty string. Literal bytes are gathered and converted one run at a
    // time, so a multi-byte UTF-8 sequence between two conversions is decoded whole.
    for (const char* p = fmt; p && *p;) {
        if (*p != '%') {
            literal.push_back(*p++);
            continue;
        }
        out += to_wide(literal);
        literal.clear();
        // start keeps the '%', so the unknown case can echo the complete spec.
        const char* start = p++;
        const ConversionSpec spec = parse_spec(p, args);
        append_conversion(out, spec, args, std::string_view(start, static_cast<size_t>(p - start)));
    }
    out += to_wide(literal);
    return out;
}

}  // namespace

// Formats from a copy of args, leaving the caller's list for the caller to end. It returns the
// length without the terminator, or -1 when dst is null, capacity is 0 or the text plus terminator
// does not fit. With capacity 5 and five units of text it returns -1, although wstr_copy has
// already been called.
int wstr_vformat(WCHAR* dst, size_t capacity, const char* fmt, va_list args) {
    ArgList list;
    va_copy(list.ap, args);
    const wstring16 text = format_all(fmt, list);
    va_end(list.ap);
    // The whole text is built before this check, even when it is then discarded.
    if (!dst || capacity == 0) return -1;
    wstr_copy(dst, capacity, text);
    return text.size() < capacity ? static_cast<int>(text.size()) : -1;
}

int wstr_format(WCHAR* dst, size_t capacity, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    const int written = wstr_vformat(dst, capacity, fmt, args);
    va_end(args);
    return written;
}

// The unbounded form: it returns the whole text and has no capacity to exceed.
wstring16 wstr_printf(const char* fmt, ...) {
    ArgList list;
    va_start(list.ap, fmt);
    wstring16 text = format_all(fmt, list);
    va_end(list.ap);
    return text;
}
