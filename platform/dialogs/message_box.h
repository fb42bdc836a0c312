// Modal message boxes of the application: the application name as caption
// and an OK button only.
#pragma once

#include "platform/dialogs/dialog_template.h"
#include "platform/types/wstr.h"

constexpr UINT MB_OK = 0x00000000;

// Shows the box through the front end and pumps messages (posted messages
// and timers keep arriving) until it is dismissed; the active dialog is
// disabled meanwhile. Without a front end the box is dismissed at once. A
// WM_QUIT ends the box and is posted again. Returns IDOK. nType is accepted
// for familiarity; only MB_OK exists.
int AfxMessageBox(const wstring16& text, UINT nType = MB_OK);
