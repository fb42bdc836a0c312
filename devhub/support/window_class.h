// Registering the library's hidden-window classes. The classes are
// registered for the process's main module, so they outlive this library:
// a copy of the library that was loaded, unloaded and loaded again would
// find its class still registered with a window procedure that is gone.
#pragma once

#include "platform/windows/winuser.h"

// Makes sure the class of wc is registered with wc's window procedure:
// registers it when it is missing, keeps it when it is there with this
// procedure (another window of this library registered it), and takes it
// over when it names another procedure (one left by an unloaded copy).
// Returns whether the class now carries wc's procedure.
bool RegisterLibraryWindowClass(const WNDCLASSW& wc);
