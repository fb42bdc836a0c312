// The window classes behind dialogs' controls: one plain class for buttons,
// statics and hosts, whose text and state the window system keeps, and the
// trackbar class, which keeps its range and position itself.
#pragma once

#include "platform/dialogs/dialog_template.h"
#include "platform/types/wintypes.h"

inline constexpr const char16_t* kControlClassName = u"DialogControl";
inline constexpr const char16_t* kTrackbarClassName = u"DialogTrackbar";

// Registers both classes once per process; later calls only check. Returns
// false when the window system refused.
bool RegisterControlClasses();

// The class a control of this kind is made of.
const char16_t* ControlClassName(ControlKind kind);
