// When two device interface paths name the same device: both contain "#{"
// and their parts before the first "#{" are equal ignoring case. The rule
// compares the device instance and ignores the interface class, so the
// kernel-streaming path of a device and its wave driver's path match.
#pragma once

#include "platform/types/wintypes.h"

bool IsSameDevicePath(const WCHAR* pszFirst, const WCHAR* pszSecond);
