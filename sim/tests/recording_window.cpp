/*
 * Records device and power notifications for a window. The constructor creates the window and
 * stores its own pointer in the window's user data; the shared window procedure uses that pointer
 * to route device-change and power messages to Handle, which turns each one into a trace line. The
 * Watch methods register interface-class or file-handle notifications for the window and keep a
 * label for each registration, which OnDeviceChange looks up by the registration handle found in
 * the incoming record. One mutex guards the trace, the thread set and the registration maps, since
 * other threads read them while the window's thread appends. The destructor unregisters every
 * recorded registration before destroying the window.
 */
#include "sim/tests/recording_window.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "platform/ks/ks.h"
#include "platform/sync/synch.h"
#include "platform/types/wstr.h"
#include "sim/tests/world_fixture.h"

namespace simtest {
namespace {

constexpr char16_t kClassName[] = u"SimRecordingWindow";

// Unknown codes map to "other", so an unexpected event still leaves a line in the trace.
const char* EventName(WPARAM event) {
    switch (event) {
        case DBT_DEVICEARRIVAL: return "arrival";
        case DBT_DEVICEQUERYREMOVE: return "query-remove";
        case DBT_DEVICEQUERYREMOVEFAILED: return "query-remove-failed";
        case DBT_DEVICEREMOVEPENDING: return "remove-pending";
        case DBT_DEVICEREMOVECOMPLETE: return "remove-complete";
        default: return "other";
    }
}

const char* PowerName(WPARAM event) {
    switch (event) {
        case PBT_APMQUERYSUSPEND: return "query-suspend";
        case PBT_APMSUSPEND: return "suspend";
        case PBT_APMRESUMEAUTOMATIC: return "resume-automatic";
        case PBT_APMRESUMESUSPEND: return "resume-suspend";
        default: return "other";
    }
}

void RegisterWindowClass() {
    WNDCLASSW window_class{};
    window_class.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) -> LRESULT {
        // Messages that arrive before the constructor stores the pointer, such as those sent
        // during CreateWindowExW, find null here and go to DefWindowProcW.
        auto* self = reinterpret_cast<RecordingWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && (message == WM_DEVICECHANGE || message == WM_POWERBROADCAST))
            return self->Handle(message, wparam, lparam);
        return DefWindowProcW(hwnd, message, wparam, lparam);
    };
    window_class.lpszClassName = kClassName;
    RegisterClassW(&window_class);  // already registered by an earlier window: fine
}

}  // namespace

RecordingWindow::RecordingWindow() {
    RegisterWindowClass();
    hwnd_ = CreateWindowExW(0, kClassName, u"", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    EXPECT_NE(hwnd_, nullptr);
    SetWindowLongPtrW(hwnd_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

RecordingWindow::~RecordingWindow() {
    // Every Watch method adds its registration to labels_, so this releases all of them before the
    // window they target is destroyed.
    for (auto& [registration, label] : labels_) UnregisterDeviceNotification(registration);
    DestroyWindow(hwnd_);
}

HDEVNOTIFY RecordingWindow::WatchClass(const GUID& category) {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    filter.dbcc_classguid = category;
    HDEVNOTIFY registration = RegisterDeviceNotificationW(hwnd_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    EXPECT_NE(registration, nullptr);
    std::lock_guard lock(mutex_);
    labels_[registration] = "class";
    return registration;
}

HDEVNOTIFY RecordingWindow::WatchAllClasses() {
    DEV_BROADCAST_DEVICEINTERFACE_W filter{};
    filter.dbcc_size = sizeof filter;
    filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
    HDEVNOTIFY registration = RegisterDeviceNotificationW(
        hwnd_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE | DEVICE_NOTIFY_ALL_INTERFACE_CLASSES);
    EXPECT_NE(registration, nullptr);
    std::lock_guard lock(mutex_);
    labels_[registration] = "all";
    return registration;
}

HDEVNOTIFY RecordingWindow::WatchDevice(const std::u16string& path, const std::string& label) {
    // The file is closed right after registering. files_ keeps the handle value so OnDeviceChange
    // can compare it with the handle carried in each event.
    HANDLE file = CreateFileW(path.c_str(), 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(file, INVALID_HANDLE_VALUE) << to_utf8(path);
    DEV_BROADCAST_HANDLE filter{};
    filter.dbch_size = sizeof filter;
    filter.dbch_devicetype = DBT_DEVTYP_HANDLE;
    filter.dbch_handle = file;
    HDEVNOTIFY registration = RegisterDeviceNotificationW(hwnd_, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
    EXPECT_NE(registration, nullptr);
    CloseHandle(file);
    std::lock_guard lock(mutex_);
    labels_[registration] = label;
    files_[registration] = file;
    return registration;
}

void RecordingWindow::DenyRemoval(HDEVNOTIFY registration) {
    std::lock_guard lock(mutex_);
    deny_.insert(registration);
}

std::vector<std::string> RecordingWindow::Trace() {
    std::lock_guard lock(mutex_);
    return trace_;
}

std::set<DWORD> RecordingWindow::Threads() {
    std::lock_guard lock(mutex_);
    return threads_;
}

void RecordingWindow::Record(std::string line) {
    std::lock_guard lock(mutex_);
    trace_.push_back(std::move(line));
    threads_.insert(GetCurrentThreadId());
}

// Only WM_DEVICECHANGE and WM_POWERBROADCAST arrive here from the window procedure, so anything
// that is not a power message is treated as a device change. Power messages are always answered
// TRUE.
LRESULT RecordingWindow::Handle(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_POWERBROADCAST) {
        Record(std::string("power ") + PowerName(wparam));
        return TRUE;
    }
    return OnDeviceChange(wparam, lparam);
}

// Checks the record as well as naming it, so a malformed record shows up in
// the trace.
LRESULT RecordingWindow::OnDeviceChange(WPARAM event, LPARAM lparam) {
    const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(lparam);
    std::string line = EventName(event);
    if (header && header->dbch_devicetype == DBT_DEVTYP_DEVICEINTERFACE) {
        const auto* record = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(lparam);
        const WCHAR* name = record->dbcc_name;
        std::u16string path = name;
        line += " " + Label(path);
        // The record must end exactly after the terminating null of the name. For a 10-character
        // path that is the offset of dbcc_name plus 22 bytes, since each character takes two
        // bytes.
        if (record->dbcc_size != offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (path.size() + 1) * 2)
            line += " (bad size)";
        Record(line);
        return TRUE;
    }
    if (header && header->dbch_devicetype == DBT_DEVTYP_HANDLE) {
        const auto* record = reinterpret_cast<const DEV_BROADCAST_HANDLE*>(lparam);
        // Locks directly instead of calling Record, because the label and handle lookups need the
        // same lock and one thread cannot take a std::mutex twice.
        std::lock_guard lock(mutex_);
        // A registration not in the maps reads as an empty label and a null handle.
        line += " " + labels_[record->dbch_hdevnotify];
        if (files_[record->dbch_hdevnotify] != record->dbch_handle) line += " (wrong handle)";
        trace_.push_back(line);
        threads_.insert(GetCurrentThreadId());
        // Only query-remove on a registration passed to DenyRemoval is refused; every other event
        // is accepted.
        bool deny = event == DBT_DEVICEQUERYREMOVE && deny_.count(record->dbch_hdevnotify);
        return deny ? BROADCAST_QUERY_DENY : TRUE;
    }
    // A message with no record, or with another device type, is still logged, marked so it stands
    // out.
    Record(line + " (no record)");
    return TRUE;
}

}  // namespace simtest
