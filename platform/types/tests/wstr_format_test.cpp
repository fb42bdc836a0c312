// The printf-style wide formatter: every supported form, and bounded output.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>

#include "platform/types/wstr.h"

namespace {

struct FormatCase {
    const char* form;
    wstring16 actual;
    const char16_t* expected;
};

// Several rows follow the conversion with |%d. If the conversion read an argument of the wrong
// width, the 7 after it would come out wrong.
TEST(WstrFormat, FormatsEverySupportedForm) {
    // LONG and DWORD are 4 bytes, so these rows check that %ld, %lu and %lx read 32-bit arguments
    // whatever the host's native long is.
    const LONG minus_five = -5;
    const DWORD big = 0xFFFFFFFFu;
    const WCHAR* const null_wide = nullptr;
    const char* const null_narrow = nullptr;
    // Worked values: %hd of 70000 keeps the low 16 bits, 70000 - 65536 = 4464. %05d places zeros
    // after the sign. A negative * width left-justifies. The unknown %q is copied as it is without
    // consuming an argument, so 3 reaches %d. A null %s or %ls prints (null).
    const FormatCase cases[] = {
        {"plain text", wstr_printf("no conversions"), u"no conversions"},
        {"utf-8 literal", wstr_printf("\xC3\xA9t\xC3\xA9 %d", 1), u"\u00e9t\u00e9 1"},
        {"%d", wstr_printf("%d", -42), u"-42"},
        {"%i", wstr_printf("%i", INT_MIN), u"-2147483648"},
        {"%u", wstr_printf("%u", 4000000000u), u"4000000000"},
        {"%x", wstr_printf("%x", 0xBEEFu), u"beef"},
        {"%X", wstr_printf("%X", 0x2F7Au), u"2F7A"},
        {"%ld is 32-bit", wstr_printf("%ld|%d", minus_five, 7), u"-5|7"},
        {"%lu is 32-bit", wstr_printf("%lu|%d", big, 7), u"4294967295|7"},
        {"%lx is 32-bit", wstr_printf("%lx|%d", big, 7), u"ffffffff|7"},
        {"%lld", wstr_printf("%lld", static_cast<long long>(INT64_MIN)), u"-9223372036854775808"},
        {"%llu", wstr_printf("%llu", static_cast<unsigned long long>(UINT64_MAX)), u"18446744073709551615"},
        {"%llx", wstr_printf("%llx", 0x123456789ABCull), u"123456789abc"},
        {"%hd", wstr_printf("%hd", 70000), u"4464"},
        {"%s narrow", wstr_printf("[%s]", "Camera"), u"[Camera]"},
        {"%s utf-8", wstr_printf("%s", "\xE2\x82\xAC"), u"\u20ac"},
        {"%s null", wstr_printf("%s", null_narrow), u"(null)"},
        {"%ls", wstr_printf("[%ls]", u"Mic\U0001F600"), u"[Mic\U0001F600]"},
        {"%S", wstr_printf("[%S]", u"Speaker"), u"[Speaker]"},
        {"%ls null", wstr_printf("%ls", null_wide), u"(null)"},
        {"%c", wstr_printf("%c%c", 'o', u'\u00e9'), u"o\u00e9"},
        {"%%", wstr_printf("100%% %d%%", 5), u"100% 5%"},
        {"width", wstr_printf("[%5d]", 42), u"[   42]"},
        {"left", wstr_printf("[%-5d]", 42), u"[42   ]"},
        {"zero", wstr_printf("[%05d]", -42), u"[-0042]"},
        {"zero hex", wstr_printf("%08lX", 0x2F7Au), u"00002F7A"},
        {"precision int", wstr_printf("%.3d", 7), u"007"},
        {"plus", wstr_printf("%+d", 7), u"+7"},
        {"star width", wstr_printf("[%*d]", 4, 1), u"[   1]"},
        {"negative star", wstr_printf("[%*d]", -4, 1), u"[1   ]"},
        {"string width", wstr_printf("[%6s]", "ab"), u"[    ab]"},
        {"string left", wstr_printf("[%-6ls]", u"ab"), u"[ab    ]"},
        {"string precision", wstr_printf("[%.3ls]", u"abcdef"), u"[abc]"},
        {"star precision", wstr_printf("[%.*s]", 2, "abcdef"), u"[ab]"},
        {"string width too small", wstr_printf("[%2s]", "abcd"), u"[abcd]"},
        {"char width", wstr_printf("[%3c]", 'x'), u"[  x]"},
        {"unknown form", wstr_printf("%q%d", 3), u"%q3"},
        {"trailing percent", wstr_printf("50%"), u"50%"},
        {"log record", wstr_printf("%ls: %d", u"device ID: ", 5), u"device ID: : 5"},
    };
    // Both sides are compared as UTF-8 so a failure prints readable text.
    for (const auto& c : cases) EXPECT_EQ(to_utf8(c.actual), to_utf8(c.expected)) << c.form;
}

TEST(WstrFormat, PointerPrintsAllHexDigits) {
    const auto p = reinterpret_cast<void*>(static_cast<std::uintptr_t>(0xAB12));
    const wstring16 text = wstr_printf("%p", p);
    // Two hex digits per pointer byte, which is 16 digits for an 8-byte pointer, with zeros before
    // AB12.
    EXPECT_EQ(text.size(), 2 * sizeof(void*));
    EXPECT_EQ(text.substr(text.size() - 4), u"AB12");
    EXPECT_EQ(text.find_first_not_of(u'0'), text.size() - 4);
    // Width 20 is more than the 8 or 16 digits, so the value is padded to 20 units, and the two
    // brackets make 22.
    EXPECT_EQ(wstr_printf("[%20p]", p).size(), 22u);
}

struct BoundCase {
    size_t capacity;
    int result;
    const char16_t* text;
};

// "%ls-%d" with "Mic" and 7 needs 5 units plus the terminator. Capacity 6 fits and returns 5.
// Capacity 5 keeps "Mic-" and returns -1. Capacity 1 holds only the terminator.
TEST(WstrFormat, BoundedOutputTerminatesAndReportsCuts) {
    const BoundCase cases[] = {
        {1, -1, u""}, {4, -1, u"Mic"}, {5, -1, u"Mic-"}, {6, 5, u"Mic-7"}, {32, 5, u"Mic-7"},
    };
    for (const auto& c : cases) {
        WCHAR buffer[33];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(wstr_format(buffer, c.capacity, "%ls-%d", u"Mic", 7), c.result) << "capacity " << c.capacity;
        EXPECT_EQ(wstring16(buffer), c.text) << "capacity " << c.capacity;
        // The buffer starts filled with '#', so any unit written at index capacity shows up here.
        EXPECT_EQ(buffer[c.capacity], u'#') << "wrote past capacity " << c.capacity;
    }
}

TEST(WstrFormat, CapacityZeroWritesNothing) {
    WCHAR buffer[1] = {u'#'};
    // Capacity 0 leaves no room even for a terminator, so the call returns -1 and writes nothing.
    EXPECT_EQ(wstr_format(buffer, 0, "%d", 1), -1);
    EXPECT_EQ(buffer[0], u'#');
}

// A caller's own variadic wrapper hands its va_list on; it must be read once.
int format_through(WCHAR* dst, size_t capacity, const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    // wstr_vformat consumes args. va_end must follow it here, and args is not reused after the
    // call.
    const int n = wstr_vformat(dst, capacity, fmt, args);
    va_end(args);
    return n;
}

TEST(WstrFormat, VformatReadsArgumentsFromCallersList) {
    WCHAR buffer[64];
    // 17 = "id" (2) + "=" (1) + 11 digits + "," (1) + "ok" (2). One list mixes narrow, 64-bit and
    // wide arguments.
    EXPECT_EQ(format_through(buffer, 64, "%s=%lld,%ls", "id", 12345678901ll, u"ok"), 17);
    EXPECT_EQ(wstring16(buffer), u"id=12345678901,ok");
}

}  // namespace
