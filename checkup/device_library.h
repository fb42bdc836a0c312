// Binds the device-manager library at run time: loads it by file name,
// calls its one export and registers the program's event sink.
#pragma once

#include "devhub.h"
#include "platform/types/wintypes.h"

inline constexpr const char16_t* kDeviceLibraryFile = u"devhub.dll";

// Returns TRUE when every step succeeded. Whatever pointers were obtained
// before a later step failed stay in pFactory/pManager for the caller to give
// back. The library stays loaded for the rest of the process.
BOOL BindDeviceLibrary(IOrvDeviceManagerEvents& events, IOrvDeviceManagerFactory*& pFactory,
                       IOrvDeviceManager*& pManager);
