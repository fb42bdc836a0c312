// The platform's video input devices as the filter framework lists them:
// each device's moniker with its "FriendlyName" and "DevicePath".
#pragma once

#include <functional>

#include "platform/dshow/strmif.h"
#include "platform/types/wstr.h"

// One device of the list. The moniker is lent for the call.
struct VideoInputMoniker {
    IMoniker* pMoniker;
    wstring16 friendlyName;  // empty when the bag has none
    wstring16 devicePath;
};

// Calls fn for each device until it answers true. The calling thread must
// be in an apartment of the component runtime. S_OK once walked; S_FALSE
// for an empty category; the failure of creating the enumerators.
HRESULT ForEachVideoInput(const std::function<bool(const VideoInputMoniker& device)>& fn);

// Vendor and product of a path "\\?\usb#vid_XXXX&pid_XXXX..." (letters in
// any case, one to four hex digits each); false when either does not convert.
bool ParseUsbIds(const wstring16& devicePath, USHORT* pusVendorId, USHORT* pusProductId);
