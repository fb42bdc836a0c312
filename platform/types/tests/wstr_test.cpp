// Length, bounded copy and case handling of wide strings.
#include <gtest/gtest.h>

#include "platform/types/wstr.h"

namespace {

// A null pointer goes through view_of and gives 0 rather than being read.
TEST(WstrLength, CountsUnitsWithoutTerminatorAndTreatsNullAsEmpty) {
    EXPECT_EQ(wstr_len(nullptr), 0u);
    EXPECT_EQ(wstr_len(u""), 0u);
    EXPECT_EQ(wstr_len(u"abc"), 3u);
    EXPECT_EQ(wstr_len(u"a\U0001F600"), 3u);  // A surrogate pair is two units.
}

struct CopyCase {
    size_t capacity;
    const char16_t* source;
    size_t copied;
    const char16_t* result;
};

// For "abc", capacity 3 copies 2 units and puts the terminator at index 2, while capacity 4 fits
// all 3. A null source copies nothing but still terminates.
TEST(WstrCopy, CopiesAtMostCapacityMinusOneAndTerminates) {
    const CopyCase cases[] = {
        {1, u"abc", 0, u""}, {2, u"abc", 1, u"a"},     {3, u"abc", 2, u"ab"},
        {4, u"abc", 3, u"abc"}, {10, u"abc", 3, u"abc"}, {5, u"", 0, u""},
        {5, nullptr, 0, u""},
    };
    for (const auto& c : cases) {
        WCHAR buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), u'#');
        EXPECT_EQ(wstr_copy(buffer, c.capacity, c.source), c.copied) << "capacity " << c.capacity;
        EXPECT_EQ(wstring16(buffer), c.result) << "capacity " << c.capacity;
        EXPECT_EQ(buffer[c.capacity], u'#') << "wrote past capacity " << c.capacity;
    }
}

// Both overloads return 0 and leave the buffer untouched when capacity is 0.
TEST(WstrCopy, CapacityZeroWritesNothing) {
    WCHAR buffer[2] = {u'#', u'#'};
    EXPECT_EQ(wstr_copy(buffer, 0, u"abc"), 0u);
    EXPECT_EQ(wstr_copy(buffer, 0, wstring16_view(u"abc")), 0u);
    EXPECT_EQ(buffer[0], u'#');
}

// The substr view "bcd" has no terminator after 'd'. The copy stops at the view's size of 3, not
// at a terminator.
TEST(WstrCopy, ViewWithoutTerminatorIsBoundedByItsSize) {
    const wstring16 text = u"abcdef";
    WCHAR buffer[8];
    EXPECT_EQ(wstr_copy(buffer, 8, wstring16_view(text).substr(1, 3)), 3u);
    EXPECT_EQ(wstring16(buffer), u"bcd");
}

struct CompareCase {
    const char16_t* a;
    const char16_t* b;
    int sign;
};

// Reduces any result to -1, 0 or 1, since only the sign of wstr_icmp is specified.
int sign_of(int v) { return (v > 0) - (v < 0); }

TEST(WstrCompare, IgnoresAsciiCaseOnly) {
    const CompareCase cases[] = {
        {u"abc", u"ABC", 0},      {u"Device#{6994}", u"DEVICE#{6994}", 0},
        {u"abc", u"abd", -1},     {u"abd", u"ABC", 1},
        {u"ab", u"abc", -1},      {u"abc", u"AB", 1},
        {u"", u"", 0},            {nullptr, u"", 0},
        {nullptr, u"a", -1},      {u"\u00e9", u"\u00c9", 1},  // Only ASCII letters fold.
        {u"_", u"a", 1},          // Upper-case folding: '_' (0x5F) sorts after 'A'.
    };
    // Each row is checked through the pointer overload, the view overload and wstr_iequal. Null
    // pointers become empty views and compare equal to "".
    for (const auto& c : cases) {
        const auto label = to_utf8(c.a) + " vs " + to_utf8(c.b);
        EXPECT_EQ(sign_of(wstr_icmp(c.a, c.b)), c.sign) << label;
        const wstring16_view va = c.a ? wstring16_view(c.a) : wstring16_view();
        const wstring16_view vb = c.b ? wstring16_view(c.b) : wstring16_view();
        EXPECT_EQ(sign_of(wstr_icmp(va, vb)), c.sign) << label;
        EXPECT_EQ(wstr_iequal(va, vb), c.sign == 0) << label;
    }
}

// Only A-Z and a-z change. '@', '[', '`' and '{' border the letter ranges and stay as they are, as
// do U+00C9 and U+00E9.
TEST(WstrCase, LowerAndUpperChangeAsciiLettersOnly) {
    EXPECT_EQ(wstr_lower(u"\\\\?\\USB#VID_2F7A&PID_0B21#{AbC}\u00C9"), u"\\\\?\\usb#vid_2f7a&pid_0b21#{abc}\u00C9");
    EXPECT_EQ(wstr_upper(u"vid_2f7a@[`{z\u00e9"), u"VID_2F7A@[`{Z\u00e9");
    EXPECT_EQ(wstr_lower(u""), u"");
}

}  // namespace
