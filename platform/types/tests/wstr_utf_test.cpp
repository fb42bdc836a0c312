// UTF-8 <-> UTF-16 conversion, including surrogate pairs and bad input.
#include <gtest/gtest.h>

#include "platform/types/wstr.h"

namespace {

struct RoundTrip {
    const char* label;
    std::string utf8;
    wstring16 utf16;
};

// Each row is converted both ways. The embedded nul shows that lengths come from the string, not
// from a terminator. EF BF BF and F4 8F BF BF are the largest three- and four-byte values.
TEST(WstrUtf, RoundTripsEveryEncodingLength) {
    const RoundTrip cases[] = {
        {"empty", "", u""},
        {"ascii", "Auditron MX7700", u"Auditron MX7700"},
        {"two bytes", "\xC3\xA9t\xC3\xA9", u"\u00e9t\u00e9"},
        {"three bytes", "\xE2\x82\xAC 5", u"\u20ac 5"},
        {"last BMP unit", "\xEF\xBF\xBF", u"\uFFFF"},
        {"surrogate pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
        {"highest code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
        {"mixed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", u"a\u00e9\u20ac\U0001F600z"},
        {"embedded nul", std::string("a\0b", 3), wstring16(u"a\0b", 3)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_wide(c.utf8), c.utf16) << c.label;
        EXPECT_EQ(to_utf8(wstring16_view(c.utf16)), c.utf8) << c.label;
    }
}

// U+1F600 - 0x10000 = 0xF600. The high unit is 0xD800 + (0xF600 >> 10) = 0xD83D, and the low unit
// is 0xDC00 + (0xF600 & 0x3FF) = 0xDE00.
TEST(WstrUtf, SurrogatePairIsTwoUnits) {
    const wstring16 wide = to_wide("\xF0\x9F\x98\x80");
    ASSERT_EQ(wide.size(), 2u);
    EXPECT_EQ(wide[0], 0xD83D);
    EXPECT_EQ(wide[1], 0xDE00);
}

// Each malformed sequence gives exactly one U+FFFD. The "truncated before ascii" row shows that
// the 'z' after a cut sequence is kept.
TEST(WstrUtf, MalformedUtf8BecomesReplacementCharacters) {
    const RoundTrip cases[] = {
        {"lone continuation", "a\x80z", u"a\uFFFDz"},
        {"invalid lead", "\xFF", u"\uFFFD"},
        {"truncated at end", "a\xE2\x82", u"a\uFFFD"},
        {"truncated before ascii", "\xE2\x82z", u"\uFFFDz"},
        {"overlong slash", "\xC0\xAF", u"\uFFFD"},
        {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD"},
        {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD"},
    };
    for (const auto& c : cases) EXPECT_EQ(to_wide(c.utf8), c.utf16) << c.label;
}

// EF BF BD is U+FFFD in UTF-8. An unpaired high or low surrogate gives one replacement, and a low
// unit before a high unit gives two.
TEST(WstrUtf, LoneSurrogatesBecomeReplacementCharacters) {
    const RoundTrip cases[] = {
        {"lone high at end", "a\xEF\xBF\xBD", wstring16(u"a") + char16_t(0xD83D)},
        {"high then ascii", "\xEF\xBF\xBDz", wstring16(1, char16_t(0xD83D)) + u"z"},
        {"lone low", "\xEF\xBF\xBD", wstring16(1, char16_t(0xDE00))},
        {"reversed pair", "\xEF\xBF\xBD\xEF\xBF\xBD", wstring16{char16_t(0xDE00), char16_t(0xD83D)}},
    };
    for (const auto& c : cases) EXPECT_EQ(to_utf8(wstring16_view(c.utf16)), c.utf8) << c.label;
}

// The pointer overload treats null as an empty string.
TEST(WstrUtf, NullPointerConvertsToEmpty) {
    EXPECT_EQ(to_utf8(static_cast<const WCHAR*>(nullptr)), "");
    EXPECT_EQ(to_utf8(u"x\u00e9"), "x\xC3\xA9");
}

}  // namespace
