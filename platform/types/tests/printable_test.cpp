// Text shown on a terminal: what is escaped and what passes as it is.
#include <gtest/gtest.h>

#include "platform/types/printable.h"

namespace {

// A backslash is printable ASCII, so "\x" in the input passes as it is. A lone 9B is a
// continuation byte, not a lead, so it is escaped alone and "31m" follows unchanged. C2 A0 is
// U+00A0, just past the C1 range, and passes. C3 followed by 'A' escapes only C3.
TEST(EscapeUnprintable, ControlsAndMalformedBytesAreShownAsHex) {
    struct Case {
        const char* label;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"plain ascii", "unknown device model \"toaster\"", "unknown device model \"toaster\""},
        {"backslash stays", "C:\\x", "C:\\x"},
        {"escape sequence", "\x1b[2J\x1b]0;owned\x07", "\\x1B[2J\\x1B]0;owned\\x07"},
        {"line breaks and tab", "a\r\nb\tc", "a\\x0D\\x0Ab\\x09c"},
        {"nul and delete", std::string("a\0b\x7f", 4), "a\\x00b\\x7F"},
        {"two-byte letter", "Bedienfeld \xC3\xA4", "Bedienfeld \xC3\xA4"},
        {"three and four bytes", "\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"C1 control sequence introducer", "a\xC2\x9B" "31m", "a\\xC2\\x9B31m"},
        {"first character after C1", "\xC2\xA0", "\xC2\xA0"},
        {"lone 8-bit CSI", "a\x9b" "31m", "a\\x9B31m"},
        {"truncated sequence at end", "ok\xE2\x82", "ok\\xE2\\x82"},
        {"overlong slash", "\xC0\xAF", "\\xC0\\xAF"},
        {"overlong three bytes", "\xE0\x80\xAF", "\\xE0\\x80\\xAF"},
        {"surrogate", "\xED\xA0\x80", "\\xED\\xA0\\x80"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", "\\xF4\\x90\\x80\\x80"},
        {"bad continuation keeps the next byte", "\xC3" "A", "\\xC3A"},
    };
    // The label names the failing row, because all rows share one loop.
    for (const Case& c : cases) EXPECT_EQ(EscapeUnprintable(c.text), c.shown) << c.label;
}

}  // namespace
