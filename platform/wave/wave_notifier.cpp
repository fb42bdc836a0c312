/*
 * Validates an application's callback choice into a WaveNotifier, then delivers device events
 * through it. Make checks the kind bits against the caller's allowed mask and the callback value,
 * and fills the notifier only when every check passes. Notify switches on the stored kind: it
 * posts a window or thread message with the device handle as wParam and the parameter as lParam,
 * sets an event, or calls the function directly with the stored instance value.
 */
#include "platform/wave/wave_notifier.h"

#include "platform/sync/synch.h"
#include "platform/windows/winuser.h"

namespace platform::wave {

MMRESULT WaveNotifier::Make(DWORD flags, DWORD_PTR callback, DWORD_PTR instance, DWORD allowed,
                            WaveNotifier* notifier) {
    const DWORD kind = flags & CALLBACK_TYPEMASK;
    const bool known = kind == CALLBACK_NULL || kind == CALLBACK_WINDOW || kind == CALLBACK_THREAD ||
                       kind == CALLBACK_FUNCTION || kind == CALLBACK_EVENT;
    // CALLBACK_NULL passes whatever the allowed mask is. Any other kind must have all its bits in
    // allowed: if allowed lacks CALLBACK_EVENT, then allowed & kind is 0, which is not kind, so
    // the result is INVALPARAM.
    if (!known || (kind != CALLBACK_NULL && kind != (allowed & kind))) return MMSYSERR_INVALPARAM;
    // A null window handle is accepted with the window kind; Notify then posts nothing.
    if (kind == CALLBACK_WINDOW && callback != 0 && !IsWindow(reinterpret_cast<HWND>(callback)))
        return MMSYSERR_INVALPARAM;
    if ((kind == CALLBACK_FUNCTION || kind == CALLBACK_EVENT || kind == CALLBACK_THREAD) && callback == 0)
        return MMSYSERR_INVALPARAM;
    notifier->m_kind = kind;
    notifier->m_callback = callback;
    notifier->m_instance = instance;
    return MMSYSERR_NOERROR;
}

void WaveNotifier::Notify(HANDLE device, UINT message, DWORD_PTR param) const {
    switch (m_kind) {
        case CALLBACK_WINDOW:
            // A window that has gone meanwhile simply hears nothing.
            if (m_callback != 0)
                PostMessageW(reinterpret_cast<HWND>(m_callback), message, reinterpret_cast<WPARAM>(device),
                             static_cast<LPARAM>(param));
            return;
        case CALLBACK_THREAD:
            // For the thread kind, m_callback holds a thread ID, narrowed here to DWORD.
            PostThreadMessageW(static_cast<DWORD>(m_callback), message, reinterpret_cast<WPARAM>(device),
                               static_cast<LPARAM>(param));
            return;
        case CALLBACK_EVENT: SetEvent(reinterpret_cast<HANDLE>(m_callback)); return;
        case CALLBACK_FUNCTION:
            // The function is called synchronously on the notifying thread, and its last argument
            // is always 0.
            reinterpret_cast<WAVECALLBACK>(m_callback)(device, message, m_instance, param, 0);
            return;
        default: return;
    }
}

}  // namespace platform::wave
