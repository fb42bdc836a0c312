// The camera manager's fixed tables: a property category (0 to 10) to the
// kernel-streaming property set it addresses, and an event type (1 to 10)
// to the event set and id it enables.
#pragma once

#include "platform/types/wintypes.h"

// Category 3 is the platform's camera-control set; 9 has none.
constexpr LONG kCameraControlCategory = 3;

// The set of a category, or null for 9 and numbers outside 0 to 10.
const GUID* CameraPropertySet(LONG lCategory);

// The event set and id of an event type; false for an unknown type. Type 9
// takes the caller's event id.
bool CameraEvent(LONG lEventType, LONG lEventId, GUID* pSet, ULONG* pulEventId);

// The event set whose notifications reach the manager's callbacks.
extern const GUID kCameraNotifyEventSet;
