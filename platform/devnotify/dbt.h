// Device and power notifications: registration of a window for device-
// interface or device-handle events, and the broadcast records that arrive
// with WM_DEVICECHANGE (lParam points at one for the duration of the call).
#pragma once

#include "platform/types/wintypes.h"

constexpr WPARAM DBT_DEVNODES_CHANGED = 0x0007;
constexpr WPARAM DBT_DEVICEARRIVAL = 0x8000;
constexpr WPARAM DBT_DEVICEQUERYREMOVE = 0x8001;
constexpr WPARAM DBT_DEVICEQUERYREMOVEFAILED = 0x8002;
constexpr WPARAM DBT_DEVICEREMOVEPENDING = 0x8003;
constexpr WPARAM DBT_DEVICEREMOVECOMPLETE = 0x8004;
constexpr WPARAM DBT_CUSTOMEVENT = 0x8006;

constexpr DWORD DBT_DEVTYP_OEM = 0x00000000;
constexpr DWORD DBT_DEVTYP_DEVNODE = 0x00000001;
constexpr DWORD DBT_DEVTYP_VOLUME = 0x00000002;
constexpr DWORD DBT_DEVTYP_PORT = 0x00000003;
constexpr DWORD DBT_DEVTYP_DEVICEINTERFACE = 0x00000005;
constexpr DWORD DBT_DEVTYP_HANDLE = 0x00000006;

constexpr DWORD DEVICE_NOTIFY_WINDOW_HANDLE = 0x00000000;
constexpr DWORD DEVICE_NOTIFY_ALL_INTERFACE_CLASSES = 0x00000004;

// Answer to DBT_DEVICEQUERYREMOVE that refuses the removal.
constexpr LRESULT BROADCAST_QUERY_DENY = 0x424D5144;

// Power broadcasts (wParam of WM_POWERBROADCAST).
constexpr WPARAM PBT_APMQUERYSUSPEND = 0x0000;
constexpr WPARAM PBT_APMQUERYSUSPENDFAILED = 0x0002;
constexpr WPARAM PBT_APMSUSPEND = 0x0004;
constexpr WPARAM PBT_APMRESUMECRITICAL = 0x0006;
constexpr WPARAM PBT_APMRESUMESUSPEND = 0x0007;
constexpr WPARAM PBT_APMBATTERYLOW = 0x0008;
constexpr WPARAM PBT_APMPOWERSTATUSCHANGE = 0x0009;
constexpr WPARAM PBT_APMOEMEVENT = 0x000A;
constexpr WPARAM PBT_APMRESUMEAUTOMATIC = 0x0012;

struct DEV_BROADCAST_HDR {
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
};

struct DEV_BROADCAST_DEVICEINTERFACE_W {
    DWORD dbcc_size;
    DWORD dbcc_devicetype;
    DWORD dbcc_reserved;
    GUID dbcc_classguid;
    WCHAR dbcc_name[1];  // the interface path, terminated; the record is as long as it needs
};

struct DEV_BROADCAST_HANDLE {
    DWORD dbch_size;
    DWORD dbch_devicetype;
    DWORD dbch_reserved;
    HANDLE dbch_handle;          // the file handle the registration watches
    HDEVNOTIFY dbch_hdevnotify;  // the registration, as RegisterDeviceNotificationW returned it
    GUID dbch_eventguid;
    LONG dbch_nameoffset;
    BYTE dbch_data[1];
};

// Filter: a DEV_BROADCAST_DEVICEINTERFACE_W naming an interface class (or any
// class with DEVICE_NOTIFY_ALL_INTERFACE_CLASSES), or a DEV_BROADCAST_HANDLE
// naming an open device handle. Events arrive as WM_DEVICECHANGE on the
// recipient window's thread. Null on failure.
HDEVNOTIFY RegisterDeviceNotificationW(HANDLE hRecipient, LPVOID NotificationFilter, DWORD Flags);
BOOL UnregisterDeviceNotification(HDEVNOTIFY Handle);
