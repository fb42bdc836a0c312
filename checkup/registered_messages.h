// The window messages the program's event sink posts to its main dialog,
// registered by name so that their numbers are the same process-wide.
#pragma once

#include "platform/types/wintypes.h"

// wParam: device ID, lParam: device-class value.
UINT DeviceAddedMessage();
UINT DeviceRemovedMessage();
