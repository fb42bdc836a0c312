/*
 * Provides a hidden window that records each wave and mixer message sent to it, plus helpers that
 * build PCM formats and find a wave device number by its interface path. Proc reaches its object
 * through the window's user data, Count scans the log, and WaitFor pumps this thread's messages
 * until Count reaches the wanted number or the timeout ends.
 */
#include "platform/wave/tests/message_log_window.h"

#include <algorithm>

#include "platform/types/wstr.h"
#include "testing/message_pump.h"

namespace wavetest {
namespace {

constexpr WCHAR kClassName[] = u"wavetest_message_log";

}  // namespace

MessageLogWindow::MessageLogWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &MessageLogWindow::Proc;
    wc.lpszClassName = kClassName;
    RegisterClassW(&wc);
    m_hwnd = CreateWindowExW(0, kClassName, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    // The pointer is stored only after CreateWindowExW returns, so messages sent during creation
    // find no object; Proc skips them through its null check.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

MessageLogWindow::~MessageLogWindow() { DestroyWindow(m_hwnd); }

LRESULT MessageLogWindow::Proc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    auto* self = reinterpret_cast<MessageLogWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // The range from MM_WOM_OPEN to MM_WIM_DATA covers all six wave open, close, done and data
    // messages; the two mixer change messages are added one by one.
    const bool multimedia = (message >= MM_WOM_OPEN && message <= MM_WIM_DATA) || message == MM_MIXM_CONTROL_CHANGE ||
                            message == MM_MIXM_LINE_CHANGE;
    if (self && multimedia) self->m_messages.push_back({message, wparam, lparam});
    return DefWindowProcW(hwnd, message, wparam, lparam);
}

size_t MessageLogWindow::Count(UINT message) const {
    return static_cast<size_t>(
        std::count_if(m_messages.begin(), m_messages.end(), [&](const LoggedMessage& m) { return m.message == message; }));
}

bool MessageLogWindow::WaitFor(UINT message, size_t count, int timeout_ms) {
    return devhub_test::PumpMessagesUntil([&] { return Count(message) >= count; }, timeout_ms);
}

WAVEFORMATEX Pcm(DWORD rate, WORD channels, WORD bits) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = channels;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = bits;
    // For example, 2 channels of 16 bits give 4 bytes a frame, and at 48000 a second that is
    // 192000 bytes a second.
    format.nBlockAlign = static_cast<WORD>(channels * bits / 8);
    format.nAvgBytesPerSec = rate * format.nBlockAlign;
    return format;
}

int WaveIndexOf(bool capture, const char* text) {
    const UINT count = capture ? waveInGetNumDevs() : waveOutGetNumDevs();
    for (UINT i = 0; i < count; ++i) {
        ULONG size = 0;
        // A device number passed as the handle, as the driver queries allow.
        const auto device = static_cast<UINT_PTR>(i);
        const MMRESULT got = capture ? waveInMessage(reinterpret_cast<HWAVEIN>(device), DRV_QUERYDEVICEINTERFACESIZE,
                                                     reinterpret_cast<DWORD_PTR>(&size), 0)
                                     : waveOutMessage(reinterpret_cast<HWAVEOUT>(device), DRV_QUERYDEVICEINTERFACESIZE,
                                                      reinterpret_cast<DWORD_PTR>(&size), 0);
        // Devices whose size query fails are skipped rather than ending the search.
        if (got != MMSYSERR_NOERROR) continue;
        // The size is in bytes with the terminator counted, so an 80-byte answer gives 40 UTF-16
        // units; the trailing null stays in the string and does not affect the search.
        std::u16string path(size / 2, u'\0');
        if (capture)
            waveInMessage(reinterpret_cast<HWAVEIN>(device), DRV_QUERYDEVICEINTERFACE,
                          reinterpret_cast<DWORD_PTR>(path.data()), size);
        else
            waveOutMessage(reinterpret_cast<HWAVEOUT>(device), DRV_QUERYDEVICEINTERFACE,
                           reinterpret_cast<DWORD_PTR>(path.data()), size);
        // A case-sensitive substring match on the UTF-8 form; the first matching device number
        // wins.
        if (to_utf8(path).find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
}

}  // namespace wavetest
