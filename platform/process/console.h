// Console control events: Ctrl+C and the console's closing reach a program
// as calls of its handler routines, on a thread of their own, as on the
// platform. On Linux the stand-in takes SIGINT as CTRL_C_EVENT and SIGTERM
// as CTRL_CLOSE_EVENT.
#pragma once

#include "platform/types/wintypes.h"

constexpr DWORD CTRL_C_EVENT = 0;
constexpr DWORD CTRL_CLOSE_EVENT = 2;

// TRUE when the routine has taken care of the event.
using PHANDLER_ROUTINE = BOOL (*)(DWORD dwCtrlType);

// Adds (Add TRUE) or removes a handler routine. The handlers last added are
// called first, on a thread of the platform's, until one returns TRUE; when
// none does, the process ends at once with the code the platform gives a
// process ended by that event (130 for Ctrl+C, 143 for closing). The first
// handler must be added before the program starts threads of its own: the
// events are kept from every thread but the platform's.
BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE HandlerRoutine, BOOL Add);
