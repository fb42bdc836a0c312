// Scripted actions on a dialog, taken the way a person would take them:
// describe what is on screen, press a button by ID or text, move a trackbar,
// choose a system-menu item. The headless front end is built on these; tests
// of dialog code may use them too. User-interface thread only.
#pragma once

#include <string>

#include "platform/dialogs/afxdialogs.h"

// The word "show" prints for a kind: "defbutton", "button", "link", "group",
// "static", "icon", "trackbar" or "video".
const char* ControlKindName(ControlKind kind);

// The text without mnemonic markers: "E&xit" -> "Exit", "A && B" -> "A & B".
wstring16 StripMnemonics(wstring16_view text);

// One line for the dialog (dialog <template id> "<caption>"), then one per
// control (  <id> <kind> "<text>" enabled|disabled[ hidden][ position <n>])
// and one per added system-menu item (  sysmenu <id> "<text>"); UTF-8,
// every line ending in '\n'. Texts keep their '&' as written.
std::string DescribeDialog(CDialog& dialog);

// The first control in template order whose ID is the decimal number given,
// or else whose text equals it ignoring case and mnemonic markers. An empty
// string finds nothing.
CWnd* FindControl(CDialog& dialog, const std::string& id_or_text);

// Each returns false with a one-line reason in *error when the control or
// item does not exist, is not of the right kind, or is disabled.
bool PressControl(CDialog& dialog, const std::string& id_or_text, std::string* error);
bool SlideControl(CDialog& dialog, const std::string& id_or_text, int position, std::string* error);
// Items: those the dialog added, by ID or text, and "Close" (SC_CLOSE).
bool ChooseSystemMenuItem(CDialog& dialog, const std::string& id_or_text, std::string* error);
