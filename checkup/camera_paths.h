// Product IDs read from device paths, the two ways the camera test reads
// them: from the video component's list ("pid_" and four hexadecimal
// digits anywhere after the start) and from a capture device's "DevicePath"
// ("\\?\usb#vid_XXXX&pid_XXXX..."). Both take paths already in lower case.
#pragma once

#include "platform/types/wstr.h"

// The maker's vendor as it appears in a lower-cased path.
inline constexpr const char16_t* kMakerVendorInPath = u"vid_2f7a";

// 0 when "pid_" does not occur after the first character or is not followed
// by a hexadecimal number (up to four digits are read).
ULONG ProductIdInListPath(wstring16_view path);

// The second field of "\\?\usb#vid_%04hx&pid_%04hx" when both convert,
// else 0. The vendor field is not compared.
ULONG ProductIdInDevicePath(wstring16_view path);
