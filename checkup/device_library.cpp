/*
 * Takes the library from load to registered sink in order. The first failing step returns FALSE
 * and leaves the later pointers unset.
 */
#include "checkup/device_library.h"

#include "platform/loader/loader.h"

BOOL BindDeviceLibrary(IOrvDeviceManagerEvents& events, IOrvDeviceManagerFactory*& pFactory,
                       IOrvDeviceManager*& pManager) {
    HMODULE hLibrary = LoadLibraryExW(kDeviceLibraryFile, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (hLibrary == nullptr) return FALSE;
    auto pfnCreate = reinterpret_cast<PFN_CreateDeviceManagerFactory>(
        GetProcAddress(hLibrary, kCreateDeviceManagerFactoryName));
    if (pfnCreate == nullptr) return FALSE;
    // The factory export succeeds only on exactly 0. The manager's calls count any non-negative
    // result as success.
    if (pfnCreate(&pFactory) != 0 || pFactory == nullptr) return FALSE;
    if (pFactory->GetDeviceManager(&pManager) < 0 || pManager == nullptr) return FALSE;
    return pManager->RegisterEvents(&events) >= 0 ? TRUE : FALSE;
}
