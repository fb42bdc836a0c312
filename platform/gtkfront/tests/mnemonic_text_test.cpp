// Access keys of dialog texts in GTK's mnemonic form.
#include <gtest/gtest.h>

#include "platform/gtkfront/mnemonic_text.h"

namespace gtkfront {
namespace {

TEST(MnemonicTextTest, ConvertsAccessKeys) {
    struct Case {
        const char16_t* text;
        const char* expected;
    };
    // Each case pairs a dialog text with its expected UTF-8 GTK form. & marks the access key as _,
    // && is a literal ampersand, a literal underscore is doubled, and a lone trailing & is
    // dropped.
    const Case cases[] = {
        {u"E&xit", "E_xit"},
        {u"&Support", "_Support"},
        {u"Run && check", "Run & check"},
        {u"&&&Both", "&_Both"},
        {u"snake_case", "snake__case"},
        {u"Trailing&", "Trailing"},
        {u"", ""},
        {u"Gr\u00FC&\u00DFe", "Gr\xC3\xBC_\xC3\x9F" "e"},
    };
    for (const Case& c : cases) {
        // Streaming the expected value names the failing case in the output.
        EXPECT_EQ(ToGtkMnemonic(c.text), c.expected) << c.expected;
    }
}

}  // namespace
}  // namespace gtkfront
