/*
 * Turns the machine's device events into WM_DEVICECHANGE messages. Each public call gets copies of
 * the matching registrations from NotificationRegistry, builds the broadcast record and sends it
 * synchronously. Handle registrations get a DEV_BROADCAST_HANDLE; interface-class registrations
 * get a variable-length DEV_BROADCAST_DEVICEINTERFACE_W. Every send first checks that the
 * registration is still registered and its window still exists, because the copies can outlive an
 * unregister made by an earlier recipient. SendRemoveComplete ends the node's handle registrations
 * after their last message and before the interface-class recipients are told.
 */
#include "platform/devnotify/device_broadcast.h"

#include <cstddef>
#include <cstring>

#include "platform/devnotify/dbt.h"
#include "platform/devnotify/notification_registry.h"
#include "platform/windows/winuser.h"

namespace devnotify {
namespace {

// A DEV_BROADCAST_DEVICEINTERFACE_W as long as its path needs.
class InterfaceRecord {
public:
    explicit InterfaceRecord(const InterfaceEvent& event) {
        // The size is the header up to dbcc_name plus the path and its terminator; for example, a
        // 10-character path gives that offset plus 22 bytes.
        size_t size = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (event.path.size() + 1) * sizeof(WCHAR);
        // Rounds the byte count up to whole max_align_t units so the DWORD and GUID fields are
        // aligned; zero-filling leaves dbcc_reserved at 0.
        storage_.assign((size + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t), std::max_align_t{});
        auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(storage_.data());
        record->dbcc_size = static_cast<DWORD>(size);
        record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
        record->dbcc_classguid = event.category;
        WCHAR* name = record->dbcc_name;
        // Copies the terminator as well, so recipients can read dbcc_name as a terminated string.
        std::memcpy(name, event.path.c_str(), (event.path.size() + 1) * sizeof(WCHAR));
    }
    // The pointer is into this object's own storage, so it is valid only while the record lives.
    LPARAM lparam() { return reinterpret_cast<LPARAM>(storage_.data()); }

private:
    std::vector<std::max_align_t> storage_;
};

// Sends to a registration still in force (an earlier recipient may have
// unregistered it while handling the same event).
LRESULT Send(const DeviceRegistration& registration, WPARAM event, LPARAM record) {
    // Returns 0 without sending when the registration is gone or its window was destroyed, so a
    // skipped recipient never counts as a denial.
    if (!NotificationRegistry::Instance().Active(registration.handle) || !IsWindow(registration.window)) return 0;
    return SendMessageW(registration.window, WM_DEVICECHANGE, event, record);
}

LRESULT SendHandleEvent(const DeviceRegistration& registration, WPARAM event) {
    // Zero-initialised so the reserved field, event GUID and data are 0; the record lives on the
    // stack only for the synchronous send.
    DEV_BROADCAST_HANDLE record{};
    record.dbch_size = sizeof record;
    record.dbch_devicetype = DBT_DEVTYP_HANDLE;
    record.dbch_handle = registration.file;
    record.dbch_hdevnotify = registration.handle;
    record.dbch_nameoffset = -1;
    return Send(registration, event, reinterpret_cast<LPARAM>(&record));
}

// Registrations are fetched per device node, and the recipients' answers are ignored.
void SendToDevices(const std::vector<DWORD>& devinsts, WPARAM event) {
    for (DWORD devinst : devinsts)
        for (const DeviceRegistration& registration : NotificationRegistry::Instance().ForDevice(devinst))
            SendHandleEvent(registration, event);
}

void SendInterfaceEvent(const InterfaceEvent& event, WPARAM kind) {
    for (const DeviceRegistration& registration : NotificationRegistry::Instance().ForInterface(event.category)) {
        // Built afresh for each recipient, so any change one recipient makes to the record it
        // received never reaches the next one.
        InterfaceRecord record(event);
        Send(registration, kind, record.lparam());
    }
}

}  // namespace

// Asks registrations in turn, and asked includes the one that denied, so it also gets
// QUERYREMOVEFAILED. For example, with A, B and C where B denies, A and B get FAILED, C is never
// asked and the result is false. An empty list, or nodes with no registrations, gives true.
bool SendQueryRemove(const std::vector<DWORD>& devinsts) {
    std::vector<DeviceRegistration> asked;
    for (DWORD devinst : devinsts) {
        for (const DeviceRegistration& registration : NotificationRegistry::Instance().ForDevice(devinst)) {
            asked.push_back(registration);
            if (SendHandleEvent(registration, DBT_DEVICEQUERYREMOVE) != BROADCAST_QUERY_DENY) continue;
            for (const DeviceRegistration& told : asked) SendHandleEvent(told, DBT_DEVICEQUERYREMOVEFAILED);
            return false;
        }
    }
    return true;
}

void SendRemovePending(const std::vector<DWORD>& devinsts) { SendToDevices(devinsts, DBT_DEVICEREMOVEPENDING); }

void SendRemoveComplete(DWORD devinst, const std::vector<InterfaceEvent>& interfaces) {
    // Handle registrations hear COMPLETE first; EndDevice then marks them ended so later ForDevice
    // calls skip them, while interface-class registrations are untouched.
    SendToDevices({devinst}, DBT_DEVICEREMOVECOMPLETE);
    NotificationRegistry::Instance().EndDevice(devinst);
    for (const InterfaceEvent& event : interfaces) SendInterfaceEvent(event, DBT_DEVICEREMOVECOMPLETE);
}

void SendArrival(const std::vector<InterfaceEvent>& interfaces) {
    // Each interface looks up its recipients anew, so a window registered while an earlier arrival
    // was being handled hears the later ones.
    for (const InterfaceEvent& event : interfaces) SendInterfaceEvent(event, DBT_DEVICEARRIVAL);
}

void EndAllDeviceRegistrations() { NotificationRegistry::Instance().EndAllDevices(); }

// lParam is 0 and the recipients' return values are discarded.
void BroadcastPower(WPARAM event) { SendMessageW(HWND_BROADCAST, WM_POWERBROADCAST, event, 0); }

}  // namespace devnotify
