// Comparing device interface paths ("\\?\usb#vid_...#{class}\global").
#pragma once

#include "platform/types/wintypes.h"

// True when both paths name the same interface: equal ignoring case, or,
// when both carry a reference string (a '\' after their last '#'), equal
// ignoring case up to it. Two paths without a reference string are never
// taken as the same just because neither has one; empty or null paths
// match nothing.
bool IsSameDeviceInterface(const WCHAR* pszFirst, const WCHAR* pszSecond);
