// Scripted actions: mnemonic stripping and finding controls by ID or text.
#include <gtest/gtest.h>

#include "platform/dialogs/dialog_script.h"
#include "platform/dialogs/testing/recording_front_end.h"
#include "testing/watchdog.h"
#include "platform/dialogs/tests/test_dialogs.h"

using namespace test_dialogs;

namespace {

TEST(StripMnemonics, RemovesMarkersAndKeepsDoubledAmpersands) {
    // A single & before a character is dropped and a doubled one becomes one literal &. A trailing
    // & with nothing after it stays, and the empty string stays empty.
    const std::pair<const char16_t*, const char16_t*> cases[] = {
        {u"E&xit", u"Exit"}, {u"Test &Camera", u"Test Camera"}, {u"A && B", u"A & B"},
        {u"plain", u"plain"}, {u"trailing&", u"trailing&"}, {u"", u""},
    };
    for (const auto& [text, plain] : cases) {
        EXPECT_EQ(StripMnemonics(text), plain) << to_utf8(text);
    }
}

TEST(FindControl, ByIdFirstThenByTextIgnoringCaseAndMnemonics) {
    Watchdog watchdog(std::chrono::seconds(10), "find control");
    RecordingFrontEnd front;
    MainDialog main;
    // A number is tried as an ID first, so "1" finds IDOK, and "9999", "nothing" and "" find
    // nothing. Text matches ignore case and & markers, so "EXIT" finds "E&xit" and "Open &Child"
    // finds the same button as "open child".
    const std::pair<const char*, int> cases[] = {
        {"1003", kOpenChild}, {"open child", kOpenChild}, {"Open &Child", kOpenChild}, {"EXIT", IDOK},
        {"1", IDOK},          {"run tests", kGroup},      {"nothing", 0},               {"", 0},
        {"9999", 0},
    };
    front.RunModal(main, [&](CDialog& d) {
        for (const auto& [wanted, id] : cases) {
            CWnd* found = FindControl(d, wanted);
            EXPECT_EQ(found != nullptr ? found->ControlId() : 0, id) << wanted;
        }
        d.EndDialog(IDOK);
    });
}

}  // namespace
