// GUID text form: round trips, accepted variants and malformed input.
#include <gtest/gtest.h>

#include <map>

#include "platform/types/guid.h"

namespace {

// Data1 holds the first eight digits of the test text, Data2 and Data3 the next two groups, and
// Data4 the remaining sixteen digits byte by byte.
const GUID kKsCategory = {0x6994AD05, 0x93EF, 0x11D0, {0xA3, 0xCC, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

TEST(Guid, ParsesAndFormatsTheBracedForm) {
    const auto parsed = guid_parse(std::string_view("{6994AD05-93EF-11D0-A3CC-00A0C9223196}"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(*parsed, kKsCategory);
    EXPECT_EQ(guid_format(kKsCategory), "{6994AD05-93EF-11D0-A3CC-00A0C9223196}");
    EXPECT_EQ(guid_format_wide(kKsCategory), u"{6994AD05-93EF-11D0-A3CC-00A0C9223196}");
}

// All-zero, all-ones and one-distinct-value-per-field GUIDs catch lost zero padding, sign
// extension and swapped bytes on both the narrow and wide paths.
TEST(Guid, RoundTripsExtremeValues) {
    const GUID cases[] = {
        GUID_NULL,
        {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {0x00000001, 0x0002, 0x0003, {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B}},
        kKsCategory,
    };
    for (const GUID& g : cases) {
        EXPECT_EQ(guid_parse(std::string_view(guid_format(g))), g) << guid_format(g);
        EXPECT_EQ(guid_parse(wstring16_view(guid_format_wide(g))), g) << guid_format(g);
    }
}

// The bare form passes strip_braces unchanged, and hex_value accepts either case, so all of these
// parse to the same value.
TEST(Guid, AcceptsBareFormAndEitherCase) {
    const char* cases[] = {
        "6994AD05-93EF-11D0-A3CC-00A0C9223196",
        "{6994ad05-93ef-11d0-a3cc-00a0c9223196}",
        "{6994aD05-93Ef-11d0-A3cc-00a0C9223196}",
    };
    for (const char* text : cases) EXPECT_EQ(guid_parse(std::string_view(text)), kKsCategory) << text;
    EXPECT_EQ(guid_parse(wstring16_view(u"6994ad05-93ef-11d0-a3cc-00a0c9223196")), kKsCategory);
}

// Each case fails a different check. "" and "{}" fail the length of 36, unbalanced braces fail
// strip_braces, and the short, long and parenthesised texts fail the length. A misplaced hyphen or
// spaces fail hyphens_in_place. 'G', a space digit and '+' fail read_hex. A leading space leaves
// only a closing brace.
TEST(Guid, RejectsMalformedText) {
    const char* cases[] = {
        "",
        "{}",
        "{6994AD05-93EF-11D0-A3CC-00A0C9223196",    // Unbalanced braces.
        "6994AD05-93EF-11D0-A3CC-00A0C9223196}",
        "{6994AD05-93EF-11D0-A3CC-00A0C922319}",    // One digit short.
        "{6994AD05-93EF-11D0-A3CC-00A0C92231960}",  // One digit long.
        "{6994AD05-93EF-11D0-A3CC00-A0C9223196}",   // Hyphen misplaced.
        "{6994AD05 93EF 11D0 A3CC 00A0C9223196}",
        "{6994AD0G-93EF-11D0-A3CC-00A0C9223196}",   // Not hex.
        "{6994AD05-93EF-11D0-A3CC-00A0C922319 }",
        "{+994AD05-93EF-11D0-A3CC-00A0C9223196}",
        "(6994AD05-93EF-11D0-A3CC-00A0C9223196)",
        " {6994AD05-93EF-11D0-A3CC-00A0C9223196}",
    };
    for (const char* text : cases) EXPECT_FALSE(guid_parse(std::string_view(text))) << text;
}

TEST(Guid, WideParseRejectsNonAsciiUnits) {
    // U+0130 would narrow to '0' if the high byte were dropped.
    EXPECT_FALSE(guid_parse(wstring16_view(u"{6994AD05-93EF-11D0-A3CC-00A0C922319\u0130}")));
}

// EXPECT_DEATH runs the call in a child process and matches "malformed GUID" against what it
// writes to stderr before aborting.
TEST(Guid, LiteralGivesValueAndAbortsOnMalformedText) {
    EXPECT_EQ(guid_literal("{6994AD05-93EF-11D0-A3CC-00A0C9223196}"), kKsCategory);
    EXPECT_DEATH(guid_literal("{not a guid}"), "malformed GUID");
}

// low has the smaller Data1 but all-ones everywhere else, so less(low, high) shows that Data1
// decides first. last_byte differs from high only in Data4[7], which shows that the final byte is
// still compared. The map therefore iterates low first.
TEST(Guid, LessOrdersByFieldsAndKeysMaps) {
    const GUID low = guid_literal("{00000001-FFFF-FFFF-FFFF-FFFFFFFFFFFF}");
    const GUID high = guid_literal("{00000002-0000-0000-0000-000000000000}");
    const GUID last_byte = guid_literal("{00000002-0000-0000-0000-000000000001}");
    GuidLess less;
    EXPECT_TRUE(less(low, high));
    EXPECT_FALSE(less(high, low));
    EXPECT_TRUE(less(high, last_byte));
    EXPECT_FALSE(less(high, high));
    std::map<GUID, int, GuidLess> map{{high, 2}, {low, 1}, {last_byte, 3}};
    EXPECT_EQ(map.begin()->second, 1);
    EXPECT_EQ(map.at(last_byte), 3);
}

}  // namespace
