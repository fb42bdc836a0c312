/*
 * Loads the scripted video component from its own folder and aborts the process if the library or
 * its instance export is missing. It then resets the component to the given script and returns it.
 * LensPath builds device paths in the form the component lists them.
 */
#include "checkup/tests/fake_lensview_loader.h"

#include <cstdlib>
#include <iostream>

#include "platform/loader/loader.h"
#include "platform/types/wstr.h"

FakeLensView& LoadFakeLensView(const FakeLensScript& script) {
    SetLibrarySearchFolder(kFakeLensViewFolder);
    HMODULE hLibrary = LoadLibraryW(u"lensview.dll");
    auto pfnInstance = hLibrary != nullptr ? reinterpret_cast<PFN_FakeLensViewInstance>(
                                                 GetProcAddress(hLibrary, kFakeLensViewInstanceName))
                                           : nullptr;
    if (pfnInstance == nullptr) {
        std::cerr << "the scripted lensview is not in " << kFakeLensViewFolder << '\n';
        std::abort();
    }
    FakeLensView& fake = *pfnInstance();
    fake.Reset(script);
    return fake;
}

// vid_pid is inserted as given after "usb#", and instance is the single character after "000", so
// '0' gives "0000" and '1' gives "0001".
std::u16string LensPath(const char* vid_pid, char instance) {
    return to_wide(std::string("\\\\?\\usb#") + vid_pid + "&mi_00#6&1a2b3c4d&0&000" + instance +
                   "#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global");
}
