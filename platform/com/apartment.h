// The calling thread's apartment: its kind, how often it was entered, and
// for a single-threaded one the hidden window through which work posted from
// other threads reaches it.
#pragma once

#include <functional>

#include "platform/com/com_runtime.h"

namespace platform::com {

// Enters or re-enters the calling thread's apartment (see CoInitializeEx).
HRESULT EnterApartment(Apartment kind);
// Leaves it once; the last leave ends it.
void LeaveApartment();
Apartment ApartmentOfThisThread();
bool PostToThreadApartment(DWORD thread_id, std::function<void()> work);

}  // namespace platform::com
