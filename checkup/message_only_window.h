// A message-only window on the calling thread, whose procedure finds its
// owner in the window's user data: how the program's helpers get work onto
// the user-interface thread.
#pragma once

#include "platform/windows/winuser.h"

// Registers the class the first time (a class left registered by an earlier
// helper of the same name is used as it is), creates the window and stores
// pOwner as its user data. Returns null when the window cannot be created.
HWND CreateMessageOnlyWindow(LPCWSTR pszClassName, WNDPROC pfnWindowProc, void* pOwner);
