// "Wtsapi32.dll" as programs load it by name: the exports they look up.
#include "platform/loader/builtin_modules.h"
#include "platform/wts/wtsapi.h"

namespace {

// The lambda runs once during static initialization and registers the library's name with its
// exports; the flag only hosts that call. These are the names GetProcAddress resolves for
// Wtsapi32.dll.
[[maybe_unused]] const bool g_registered = [] {
    RegisterBuiltInModule("Wtsapi32.dll",
                          {
                              {"WTSEnumerateProcessesW", AsExport(&WTSEnumerateProcessesW)},
                              {"WTSRegisterSessionNotification", AsExport(&WTSRegisterSessionNotification)},
                              {"WTSUnRegisterSessionNotification", AsExport(&WTSUnRegisterSessionNotification)},
                              {"WTSEnumerateSessionsW", AsExport(&WTSEnumerateSessionsW)},
                              {"WTSFreeMemory", AsExport(&WTSFreeMemory)},
                          });
    return true;
}();

}  // namespace
