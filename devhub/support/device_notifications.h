// Registration of a window for the platform's device notifications: arrivals
// of whole interface classes, and the removal of one device through a handle
// opened on its interface path. Events arrive as WM_DEVICECHANGE on the
// window's thread.
#pragma once

#include "platform/types/wintypes.h"

// Interface arrivals and removals of one class, or of every class when
// bAllClasses is set (pClassGuid is then ignored). Null on failure.
HDEVNOTIFY RegisterInterfaceClassNotification(HWND hWnd, const GUID* pClassGuid, bool bAllClasses);

// Removal events of the device behind pszDevicePath. The file handle is only
// needed to register and is closed at once; the registration survives it.
// Returns S_OK with *phDevNotify set, E_HANDLE when the path cannot be
// opened, or E_FAIL when the platform refuses the registration.
HRESULT RegisterDeviceHandleNotification(HWND hWnd, const WCHAR* pszDevicePath, HDEVNOTIFY* phDevNotify);
