// A hidden window for tests of the wave and mixer devices: it keeps every
// multimedia message it receives (open, close, data, done, mixer changes),
// so a test can wait for them and compare what came. Create, pump and
// destroy it on one thread.
#pragma once

#include <vector>

#include "platform/wave/mixer.h"
#include "platform/windows/winuser.h"

namespace wavetest {

struct LoggedMessage {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
};

class MessageLogWindow {
public:
    MessageLogWindow();
    ~MessageLogWindow();
    MessageLogWindow(const MessageLogWindow&) = delete;
    MessageLogWindow& operator=(const MessageLogWindow&) = delete;

    HWND hwnd() const { return m_hwnd; }
    const std::vector<LoggedMessage>& messages() const { return m_messages; }
    size_t Count(UINT message) const;
    // Pumps this thread's messages until count messages of the kind came.
    bool WaitFor(UINT message, size_t count, int timeout_ms = 5000);
    void Clear() { m_messages.clear(); }

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);

    HWND m_hwnd = nullptr;
    std::vector<LoggedMessage> m_messages;
};

// A PCM format.
WAVEFORMATEX Pcm(DWORD rate, WORD channels, WORD bits);
// The wave device number of the direction whose interface path contains
// text ("pid_0b22"); -1 when none.
int WaveIndexOf(bool capture, const char* text);

}  // namespace wavetest
