// A top-level window for notification tests: it records every device and
// power message it receives as one line of a trace, so tests can compare the
// whole sequence. Create and destroy it on one thread; read the trace from
// any thread.
#pragma once

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/devnotify/dbt.h"
#include "platform/windows/winuser.h"

namespace simtest {

class RecordingWindow {
public:
    RecordingWindow();
    ~RecordingWindow();
    RecordingWindow(const RecordingWindow&) = delete;
    RecordingWindow& operator=(const RecordingWindow&) = delete;

    HWND hwnd() const { return hwnd_; }

    // Registrations; the label names handle events in the trace.
    HDEVNOTIFY WatchClass(const GUID& category);
    HDEVNOTIFY WatchAllClasses();
    // Opens the path, registers its handle and closes it again, as software does.
    HDEVNOTIFY WatchDevice(const std::u16string& path, const std::string& label);
    // Answers BROADCAST_QUERY_DENY to query-remove for this registration.
    void DenyRemoval(HDEVNOTIFY registration);

    std::vector<std::string> Trace();
    std::set<DWORD> Threads();  // threads the messages were handled on

    // WM_DEVICECHANGE and WM_POWERBROADCAST, from the window procedure.
    LRESULT Handle(UINT message, WPARAM wparam, LPARAM lparam);

private:
    LRESULT OnDeviceChange(WPARAM event, LPARAM record);
    void Record(std::string line);

    HWND hwnd_ = nullptr;
    std::mutex mutex_;
    std::vector<std::string> trace_;
    std::set<DWORD> threads_;
    std::map<HDEVNOTIFY, std::string> labels_;
    std::map<HDEVNOTIFY, HANDLE> files_;
    std::set<HDEVNOTIFY> deny_;
};

}  // namespace simtest
