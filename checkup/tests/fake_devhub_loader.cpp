/*
 * Loads the scripted device-manager library from its test folder, aborts the process if the
 * library or its instance export is missing, and returns the steering object reset to an empty
 * device list.
 */
#include "checkup/tests/fake_devhub_loader.h"

#include <cstdlib>
#include <iostream>

#include "platform/loader/loader.h"

FakeDevhub& LoadFakeDevhub() {
    SetLibrarySearchFolder(kFakeDevhubFolder);
    HMODULE hLibrary = LoadLibraryW(u"devhub.dll");
    auto pfnInstance =
        hLibrary != nullptr ? reinterpret_cast<PFN_FakeDevhubInstance>(GetProcAddress(hLibrary, kFakeDevhubInstanceName))
                            : nullptr;
    if (pfnInstance == nullptr) {
        std::cerr << "the scripted devhub is not in " << kFakeDevhubFolder << '\n';
        std::abort();
    }
    FakeDevhub& fake = *pfnInstance();
    fake.Reset();
    return fake;
}
