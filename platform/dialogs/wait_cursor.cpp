/*
 * Counts the CWaitCursor objects now alive; WaitCursorShown is true while that count is positive.
 */
#include "platform/dialogs/wait_cursor.h"

namespace {
int g_waiting = 0;
}

CWaitCursor::CWaitCursor() { ++g_waiting; }
CWaitCursor::~CWaitCursor() { --g_waiting; }
bool WaitCursorShown() { return g_waiting > 0; }
