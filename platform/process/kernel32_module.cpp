// "KERNEL32.DLL" as programs load it by name: the exports they look up.
#include "platform/loader/builtin_modules.h"
#include "platform/process/processes.h"
#include "platform/sysinfo/sysinfo.h"

namespace {

// The lambda runs once, when this file's globals are initialised, and registers the export table
// under the name programs load; the bool only gives that call a place to run.
[[maybe_unused]] const bool g_registered = [] {
    // Each pair ties the name a program asks for to the platform function it resolves to, as the
    // test's GetProcAddress(kernel, "GetCurrentProcess") relies on.
    RegisterBuiltInModule("KERNEL32.DLL", {
                                              {"GetCurrentProcess", AsExport(&GetCurrentProcess)},
                                              {"GetCurrentProcessId", AsExport(&GetCurrentProcessId)},
                                              {"OpenProcess", AsExport(&OpenProcess)},
                                              {"GetVersionExW", AsExport(&GetVersionExW)},
                                              {"FormatMessageW", AsExport(&FormatMessageW)},
                                              {"LocalFree", AsExport(&LocalFree)},
                                          });
    // The value is never read.
    return true;
}();

}  // namespace
