// The process-wide front end and the message box request.
#include "platform/dialogs/front_end.h"

namespace {
// Atomic so that any thread can read it; the object is not owned here.
std::atomic<DialogFrontEnd*> g_front_end{nullptr};
}

void SetDialogFrontEnd(DialogFrontEnd* front_end) { g_front_end = front_end; }

DialogFrontEnd* GetDialogFrontEnd() { return g_front_end; }

MessageBoxRequest::MessageBoxRequest(wstring16 caption, wstring16 text)
    : caption(std::move(caption)), text(std::move(text)), m_thread(GetCurrentThreadId()) {}

void MessageBoxRequest::Dismiss() {
    // The flag is set before posting, so the woken loop already sees it.
    m_dismissed = true;
    PostThreadMessageW(m_thread, WM_NULL, 0, 0);
}
