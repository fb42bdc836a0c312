// "ADVAPI32.DLL" as programs load it by name: the exports they look up.
#include "platform/loader/builtin_modules.h"
#include "platform/security/security.h"

namespace {

// The lambda runs during static initialization of this file, before main, so the module is
// registered before any program loads it; the bool exists only so the lambda has something to
// initialize.
[[maybe_unused]] const bool g_registered = [] {
    // Each entry pairs the name a program passes to GetProcAddress with the function it gets back.
    RegisterBuiltInModule("ADVAPI32.DLL", {
                                              {"OpenProcessToken", AsExport(&OpenProcessToken)},
                                              {"GetTokenInformation", AsExport(&GetTokenInformation)},
                                              {"IsValidSid", AsExport(&IsValidSid)},
                                              {"GetLengthSid", AsExport(&GetLengthSid)},
                                              {"CopySid", AsExport(&CopySid)},
                                              {"GetLengthSid", AsExport(&GetLengthSid)},
                                              {"CopySid", AsExport(&CopySid)},
                                              {"ConvertSidToStringSidW", AsExport(&ConvertSidToStringSidW)},
                                              {"LookupAccountSidW", AsExport(&LookupAccountSidW)},
                                          });
    return true;
}();

}  // namespace
