// Making and dropping the library's core device manager (CDeviceManager),
// for the factory that owns it.
#pragma once

#include "devhub/support/rk_device_manager.h"

// Makes a new, uninitialised core: S_OK, or E_FAIL with *ppManager untouched.
HRESULT CreateCoreDeviceManager(IRKDeviceManager** ppManager);
// Frees a core whatever its state (Release refuses an uninitialised one); for
// owners that must drop a core that failed to initialise.
void DestroyCoreDeviceManager(IRKDeviceManager* pManager);
// Frees a core once the thread that made it next dispatches messages, for
// owners called from inside an event of one of its device-type managers,
// whose code is still running below the caller. Any thread.
void DestroyCoreDeviceManagerLater(IRKDeviceManager* pManager);
