/*
 * Converts dialog text with '&' access keys into GTK's '_' mnemonics in one pass, then into UTF-8;
 * "Run && check_x", for example, becomes "Run & check__x".
 */
#include "platform/gtkfront/mnemonic_text.h"

namespace gtkfront {

std::string ToGtkMnemonic(wstring16_view text) {
    wstring16 converted;
    // Reserves a little more than the input, because each '_' grows to two characters.
    converted.reserve(text.size() + 2);
    for (size_t i = 0; i < text.size(); ++i) {
        const char16_t c = text[i];
        if (c == u'&') {
            if (i + 1 == text.size()) break;  // a trailing '&' marks nothing
            const bool doubled = i + 1 < text.size() && text[i + 1] == u'&';
            converted += doubled ? u'&' : u'_';
            if (doubled) ++i;
        } else if (c == u'_') {
            converted += u"__";
        } else {
            converted += c;
        }
    }
    return to_utf8(converted);
}

}  // namespace gtkfront
