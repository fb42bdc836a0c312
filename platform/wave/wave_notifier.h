// How an open wave or mixer device tells its application what happened: a
// posted window message, a posted thread message, a signalled event or a
// called function, as the open call's flags chose. Platform-internal.
#pragma once

#include "platform/wave/mmsystem.h"

namespace platform::wave {

class WaveNotifier {
public:
    // MMSYSERR_NOERROR, or MMSYSERR_INVALPARAM for a kind this device does
    // not take (allowed: a mask of CALLBACK_* kinds) or a window that is gone.
    static MMRESULT Make(DWORD flags, DWORD_PTR callback, DWORD_PTR instance, DWORD allowed, WaveNotifier* notifier);

    // Any thread, without locks held: the window and thread kinds post, the
    // event kind signals, the function kind calls on this thread.
    void Notify(HANDLE device, UINT message, DWORD_PTR param) const;
    bool Posts() const { return m_kind == CALLBACK_WINDOW || m_kind == CALLBACK_THREAD; }
    HWND Window() const { return m_kind == CALLBACK_WINDOW ? reinterpret_cast<HWND>(m_callback) : nullptr; }

private:
    DWORD m_kind = CALLBACK_NULL;
    DWORD_PTR m_callback = 0;
    DWORD_PTR m_instance = 0;
};

}  // namespace platform::wave
