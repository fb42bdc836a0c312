// A window class whose procedure records every message it receives (with the
// thread it ran on), for tests that compare whole message traces.
#pragma once

#include <mutex>
#include <vector>

#include "platform/windows/winuser.h"

struct TraceEntry {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    DWORD thread_id;
};

inline bool operator==(const TraceEntry& a, const TraceEntry& b) {
    return a.hwnd == b.hwnd && a.message == b.message && a.wParam == b.wParam && a.thread_id == b.thread_id;
}

class TraceLog {
public:
    void Add(const TraceEntry& entry) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry);
    }
    // The entries of one message number, in order.
    std::vector<TraceEntry> Of(UINT message) const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<TraceEntry> found;
        for (const auto& e : entries_)
            if (e.message == message) found.push_back(e);
        return found;
    }
    // (hwnd, message) pairs of every entry, in order.
    std::vector<std::pair<HWND, UINT>> Calls() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::vector<std::pair<HWND, UINT>> calls;
        for (const auto& e : entries_) calls.emplace_back(e.hwnd, e.message);
        return calls;
    }

private:
    mutable std::mutex mutex_;
    std::vector<TraceEntry> entries_;
};

inline TraceLog& Trace() {
    static TraceLog log;
    return log;
}

inline LRESULT TraceWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Trace().Add({hwnd, message, wParam, GetCurrentThreadId()});
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

inline constexpr const WCHAR* kTraceClass = u"TraceWindow";

inline void RegisterTraceClass() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = TraceWindowProc;
    wc.lpszClassName = kTraceClass;
    RegisterClassW(&wc);  // a second registration fails harmlessly
}

inline HWND CreateTraceWindow(HWND parent = nullptr, int id = 0, DWORD style = 0) {
    RegisterTraceClass();
    if (parent && parent != HWND_MESSAGE) style |= WS_CHILD;
    return CreateWindowExW(0, kTraceClass, u"", style, 0, 0, 10, 10, parent,
                           reinterpret_cast<HMENU>(static_cast<LONG_PTR>(id)), nullptr, nullptr);
}

// Takes and dispatches every message waiting now.
inline void PumpPending() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}
