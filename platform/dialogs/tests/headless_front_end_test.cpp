// The headless front end: a table of scripts with the lines they print and
// what the dialogs' handlers saw, the end of the input closing every dialog,
// waits that keep serving messages, and added commands.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "platform/dialogs/headless_commands.h"
#include "platform/dialogs/headless_front_end.h"
#include "testing/watchdog.h"
#include "platform/dialogs/tests/test_dialogs.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using namespace test_dialogs;

namespace {

// getline splits on newlines, so a trailing newline adds no empty last line and empty output gives
// an empty vector.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Runs the dialog modally with the script as input; returns the printed lines.
std::vector<std::string> RunScript(CDialog& dialog, const std::string& script, INT_PTR* result = nullptr) {
    Watchdog watchdog(std::chrono::seconds(10), "headless script");
    std::istringstream in(script);
    std::ostringstream out;
    {
        HeadlessFrontEnd front(in, out);
        // The front end is installed only for this DoModal and is cleared before it is destroyed
        // at the closing brace. A later dialog in the same process therefore never reaches it.
        SetDialogFrontEnd(&front);
        // DoModal returns once the input runs out, because the end of input ends every open
        // dialog.
        const INT_PTR ended = dialog.DoModal();
        if (result != nullptr) {
            *result = ended;
        }
        SetDialogFrontEnd(nullptr);
    }
    return Lines(out.str());
}

struct ScriptCase {
    const char* script;
    std::vector<std::string> printed;
    std::vector<std::string> main_log;
    std::vector<std::string> child_log;
};

// This is the log of a main dialog that the script leaves open: the end of input ends it with OK.
const std::vector<std::string> kEndedByInput = {"init", "ok", "destroy"};

// Each case runs on a fresh MainDialog. "show" lists every control with its ID, kind, text and
// state, then the system-menu item. Blank and # lines print nothing. "press" takes text or an ID.
// A disabled control or a control that is not a button prints an error and leaves the log alone.
// "press E&xit" ends the dialog, so its "show" never runs. A child still open at the end gets
// cancel, which the parent logs as "child 2".
const ScriptCase kCases[] = {
    {"show\n",
     {"dialog 500 \"Main Test Dialog\"", "  1 defbutton \"E&xit\" enabled", "  1000 link \"&Support Website\" enabled",
      "  1002 group \"Run Tests\" enabled", "  1003 button \"Open &Child\" enabled",
      "  1004 button \"&Locked\" disabled", "  1005 button \"Show &Box\" enabled",
      "  1006 static \"\" enabled hidden", "  sysmenu 16 \"&About Main Test Dialog...\""},
     kEndedByInput,
     {}},
    {"\n# a comment\n   \n\t# indented comment\n", {}, kEndedByInput, {}},
    {"press show box\n", {"Hello from the box"}, {"init", "box 1", "ok", "destroy"}, {}},
    {"PRESS 1005\n", {"Hello from the box"}, {"init", "box 1", "ok", "destroy"}, {}},
    {"press &Support Website\n", {"open https://example.com/support"}, {"init", "link command", "ok", "destroy"}, {}},
    {"press 1004\n", {"error: control 1004 \"&Locked\" is disabled"}, kEndedByInput, {}},
    {"press nothing\n", {"error: no control \"nothing\""}, kEndedByInput, {}},
    {"press\n", {"error: no control \"\""}, kEndedByInput, {}},
    {"press Run Tests\n", {"error: control 1002 \"Run Tests\" is not a button"}, kEndedByInput, {}},
    {"frobnicate 3\n", {"error: unknown command \"frobnicate\" (try help)"}, kEndedByInput, {}},
    {"wait soon\n", {"error: wait needs a number of milliseconds"}, kEndedByInput, {}},
    {"sysmenu about main test dialog...\n", {}, {"init", "about", "ok", "destroy"}, {}},
    {"sysmenu 16\n", {}, {"init", "about", "ok", "destroy"}, {}},
    {"sysmenu 12345\n", {"error: no system-menu item \"12345\""}, kEndedByInput, {}},
    {"close\n", {}, {"init", "cancel", "destroy"}, {}},
    {"sysmenu close\n", {}, {"init", "cancel", "destroy"}, {}},
    {"press E&xit\nshow\n", {}, {"init", "ok", "destroy"}, {}},
    {"press open child\nshow\nslide 1010 8\nshow\npress ok\n",
     {"dialog 600 \"Child Dialog\"", "  1 defbutton \"OK\" enabled", "  1010 trackbar \"\" enabled position 3",
      "  1011 static \"Move the slider\" enabled", "dialog 600 \"Child Dialog\"", "  1 defbutton \"OK\" enabled",
      "  1010 trackbar \"\" enabled position 8", "  1011 static \"Move the slider\" enabled"},
     {"init", "child 1", "ok", "destroy"},
     {"init", "hscroll 4 8 slider", "destroy"}},
    {"press open child\nslide 1010\nslide 1011 4\nslide 1010 50\n",
     {"error: slide needs a trackbar and a position", "error: control 1011 \"Move the slider\" is not a trackbar"},
     {"init", "child 2", "ok", "destroy"},
     {"init", "hscroll 4 10 slider", "cancel", "destroy"}},
};

// One application object serves every case, while each case builds a new dialog, so logs never
// carry over between cases.
TEST(HeadlessFrontEnd, ScriptsPrintWhatTheyShouldAndReachTheHandlers) {
    CWinApp app(u"Headless Test");
    for (const ScriptCase& c : kCases) {
        MainDialog main;
        EXPECT_EQ(RunScript(main, c.script), c.printed) << c.script;
        EXPECT_EQ(main.log, c.main_log) << c.script;
        EXPECT_EQ(main.child.log, c.child_log) << c.script;
    }
}

TEST(HeadlessFrontEnd, EndOfInputClosesChildrenThenEndsTheMainDialogWithOk) {
    MainDialog main;
    INT_PTR result = 0;
    // The script only opens the child. At end of input the child is cancelled and returns 2, then
    // the main dialog is ended with OK, and that is what DoModal returns.
    RunScript(main, "press open child\n", &result);
    EXPECT_EQ(result, IDOK);
    EXPECT_THAT(main.child.log, ElementsAre("init", "cancel", "destroy"));
    EXPECT_THAT(main.log, ElementsAre("init", "child 2", "ok", "destroy"));
}

TEST(HeadlessFrontEnd, DialogThatIgnoresItsCloseBoxIsEndedAtTheNextRound) {
    struct Stubborn : ChildDialog {
        // This OnCancel refuses, so the close request leaves the child open. The front end ends it
        // on its next round anyway, and DoModal still returns 2.
        void OnCancel() override { log.push_back("refused"); }
    };
    struct Parent : MainDialog {
        Stubborn stubborn;
        Parent() {
            MapCommand(kOpenChild, [this] { log.push_back("stubborn " + std::to_string(stubborn.DoModal())); });
        }
    } main;
    RunScript(main, "press open child\n");
    EXPECT_THAT(main.stubborn.log, ElementsAre("init", "refused", "destroy"));
    EXPECT_THAT(main.log, ElementsAre("init", "stubborn 2", "ok", "destroy"));
}

TEST(HeadlessFrontEnd, WaitKeepsServingTimersBeforeTheNextCommand) {
    struct Ticking : CDialog {
        Ticking() : CDialog(ChildTemplate()) {}
        BOOL OnInitDialog() override {
            // The 10 ms timer changes the note once. "wait 300" has to keep dispatching messages
            // so the tick lands before "show" prints the controls.
            SetTimer(5, 10);
            return TRUE;
        }
        void OnTimer(UINT_PTR id) override {
            KillTimer(id);
            GetDlgItem(kNote)->SetWindowText(u"ticked");
        }
    } dialog;
    const std::vector<std::string> printed = RunScript(dialog, "wait 300\nshow\n");
    EXPECT_THAT(printed, ::testing::Contains("  1011 static \"ticked\" enabled"));
}

TEST(HeadlessFrontEnd, AddedCommandsRunAndTheirFailuresPrintAsErrors) {
    // Command names match without regard to case: "fail this" reaches "Fail" and "ECHO two"
    // reaches echo. Arguments lose leading and trailing blanks but keep inner ones, as "hello
    // world" shows.
    RegisterHeadlessCommand("echo", "echo <text>          print the text", [](const std::string& args, std::string* out) {
        *out = args;
        return true;
    });
    RegisterHeadlessCommand("Fail", "always fails", [](const std::string& args, std::string* out) {
        *out = "cannot do \"" + args + "\"";
        // A false return prints the out text after "error: ", while a true return prints it as it
        // is.
        return false;
    });
    MainDialog main;
    EXPECT_THAT(RunScript(main, "echo  hello  world \nfail this\nECHO two\n"),
                ElementsAre("hello  world", "error: cannot do \"this\"", "two"));
    const std::string help = HeadlessCommandHelp();
    EXPECT_THAT(help, HasSubstr("\n  press <id|text>"));
    // For "Fail" the help shows the name in lower case, padded so the description starts in the
    // same column as echo's. echo's usage text already contains its padding.
    EXPECT_THAT(help, HasSubstr("\n  echo <text>          print the text\n"));
    EXPECT_THAT(help, HasSubstr("\n  fail                 always fails\n"));
}

// What a script types comes back in error lines; a line of it must not be
// able to steer the terminal, nor one endless line fill the memory.
TEST(HeadlessFrontEnd, InputIsShownEscapedAndOverlongLinesAreSkipped) {
    // echo is registered here as well, so this test works whether it runs alone or after the
    // previous one.
    RegisterHeadlessCommand("echo", "echo <text>          print the text", [](const std::string& args, std::string* out) {
        *out = args;
        return true;
    });
    const std::string longest(kMaxHeadlessLineChars, 'x');
    MainDialog main;
    // Bytes such as \x1b and \xc2\x9b come back as \x escapes with upper-case hex, both in an
    // error line and in echo's output. caf\xc3\xa9 is printed as it came.
    EXPECT_THAT(RunScript(main, "\x1b]0;owned\x07 now\n"
                                "echo \x1b[2J\xc2\x9b" "1m caf\xc3\xa9\n" +
                                    longest + "\r\n" + longest + "y\n" + longest + "y\r\n"
                                "echo still reading\n"),
                ElementsAre("error: unknown command \"\\x1B]0;owned\\x07\" (try help)",
                            "\\x1B[2J\\xC2\\x9B1m caf\xc3\xa9",
                            "error: unknown command \"" + longest + "\" (try help)",
                            "error: line 4 is longer than 4096 characters; skipped",
                            "error: line 5 is longer than 4096 characters; skipped", "still reading"));
}

TEST(HeadlessFrontEnd, DialogCommandsWithoutADialogSaySo) {
    std::istringstream in;
    std::ostringstream out;
    // Without DoModal no dialog is open. "show" prints an error, but "help" still prints its text,
    // which starts with "Commands".
    HeadlessFrontEnd front(in, out);
    front.Execute("show");
    front.Execute("help");
    EXPECT_THAT(out.str(), ::testing::StartsWith("error: no dialog is open\nCommands"));
}

}  // namespace
