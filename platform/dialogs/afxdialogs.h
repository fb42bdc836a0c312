// The dialog class library stand-in: an application object, dialogs built
// from templates that are plain data, controls found by ID, modal loops on
// our message queue, and message boxes. Dialogs and controls are real
// windows of our window system; a front end (headless driver, GTK windows, a
// test) shows them and forwards what a person does (front_end.h).
//
// All calls are made on the user-interface thread (the one that runs the
// application), except CWnd::PostMessage, which any thread may call.
#pragma once

#include "platform/dialogs/cwnd.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/link_ctrl.h"
#include "platform/dialogs/message_box.h"
#include "platform/dialogs/slider_ctrl.h"
#include "platform/dialogs/wait_cursor.h"
#include "platform/dialogs/win_app.h"
