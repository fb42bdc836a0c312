// The system's own libraries that programs load by name ("KERNEL32.DLL",
// "ADVAPI32.DLL", "Wtsapi32.dll"). The platform's services stand in for
// them, so each is a table of exported functions that a service registers,
// not a file: LoadLibraryW hands out its module, GetProcAddress finds its
// exports, FreeLibrary drops the reference.
#pragma once

#include <string>
#include <vector>

#include "platform/types/wintypes.h"

struct BuiltInExport {
    std::string name;
    FARPROC function;
};

// Makes (or replaces) the module of that file name. Names compare ignoring
// case, with or without ".dll". Handles handed out earlier stay valid and
// see the new exports.
void RegisterBuiltInModule(const char* name, std::vector<BuiltInExport> exports);
// Takes the module away (a system without that library) and returns its
// exports, so that a test can put them back. Later loads fail with
// ERROR_MOD_NOT_FOUND; handles handed out earlier answer ERROR_INVALID_HANDLE.
std::vector<BuiltInExport> WithdrawBuiltInModule(const char* name);

// For the loader calls: the built-in module that a library name names,
// with one more reference, or null.
HMODULE LoadBuiltInModule(const std::string& name);
// True when hModule is a built-in module's handle. *function is then its
// export of that name, or null with *error ERROR_PROC_NOT_FOUND
// (ERROR_INVALID_HANDLE once the module was withdrawn).
bool FindBuiltInExport(HMODULE hModule, const char* name, FARPROC* function, DWORD* error);
// True when hModule is a built-in module (its reference is dropped; the
// module itself stays).
bool ReleaseBuiltInModule(HMODULE hModule);
// The built-in module of that name without a new reference, or null.
HMODULE FindBuiltInModule(const std::string& name);
// The module's file name ("KERNEL32.DLL") for GetModuleFileNameW.
bool BuiltInModuleName(HMODULE hModule, std::string* name);

// Casts a function to the form GetProcAddress hands out.
template <typename Fn>
FARPROC AsExport(Fn* function) {
    return reinterpret_cast<FARPROC>(function);
}
