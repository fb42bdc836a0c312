// The library loader calls over dlopen/dlsym.
#include "platform/loader/loader.h"

#include <dlfcn.h>
#include <link.h>
#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <cstdlib>

#include "platform/loader/builtin_modules.h"
#include "platform/loader/library_path.h"
#include "platform/loader/module_table.h"
#include "platform/types/wstr.h"

namespace {

bool has_folder(const std::string& path) { return path.find('/') != std::string::npos; }

bool file_exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

std::string canonical(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

// The file the dynamic linker actually opened (it searched for bare names).
std::string loaded_path(void* library, const std::string& fallback) {
    link_map* map = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name && *map->l_name)
        return canonical(map->l_name);
    return canonical(fallback);
}

HMODULE fail_load(DWORD error) {
    SetLastError(error);
    return nullptr;
}

// Ordinals are small integers passed in place of a name; dlsym has none.
bool is_ordinal(const char* name) { return reinterpret_cast<std::uintptr_t>(name) < 0x10000; }

}  // namespace

HMODULE LoadLibraryExW(LPCWSTR lpLibFileName, HANDLE hFile, DWORD) {
    if (!lpLibFileName || !*lpLibFileName || hFile) return fail_load(ERROR_INVALID_PARAMETER);
    const std::string name = to_utf8(lpLibFileName);
    // The system's own libraries are the platform's services, not files.
    if (HMODULE builtIn = LoadBuiltInModule(name)) return builtIn;
    std::string path = resolve_library_path(name);
    // The executable's folder first, then the one SetDllDirectoryW added.
    if (has_folder(path) && !file_exists(path)) {
        const std::string extra = resolve_in_dll_directory(name);
        if (extra.empty() || !file_exists(extra)) return fail_load(ERROR_MOD_NOT_FOUND);
        path = extra;
    }
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library) return fail_load(has_folder(path) ? ERROR_BAD_FORMAT : ERROR_MOD_NOT_FOUND);
    return ModuleTable::instance().add(library, loaded_path(library, path));
}

HMODULE LoadLibraryW(LPCWSTR lpLibFileName) { return LoadLibraryExW(lpLibFileName, nullptr, 0); }

FARPROC GetProcAddress(HMODULE hModule, const char* lpProcName) {
    FARPROC builtIn = nullptr;
    DWORD error = ERROR_SUCCESS;
    if (!is_ordinal(lpProcName) && FindBuiltInExport(hModule, lpProcName, &builtIn, &error)) {
        if (!builtIn) SetLastError(error);
        return builtIn;
    }
    void* library = ModuleTable::instance().library(hModule);
    if (!library) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (is_ordinal(lpProcName)) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    void* symbol = dlsym(library, lpProcName);
    if (!symbol) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(symbol);
}

BOOL FreeLibrary(HMODULE hLibModule) {
    if (ReleaseBuiltInModule(hLibModule) || ModuleTable::instance().release(hLibModule)) return TRUE;
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
}

// A path longer than the buffer is cut, terminated, and answered with the
// buffer size and ERROR_INSUFFICIENT_BUFFER, as the platform does.
DWORD GetModuleFileNameW(HMODULE hModule, LPWSTR lpFilename, DWORD nSize) {
    auto& table = ModuleTable::instance();
    std::string path;
    // A built-in module is known by its file name alone.
    if (!BuiltInModuleName(hModule, &path) && !table.path(hModule ? hModule : table.executable(), &path)) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    const wstring16 wide = to_wide(path);
    if (!lpFilename || nSize == 0) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    const size_t copied = wstr_copy(lpFilename, nSize, wide);
    if (copied < wide.size()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return nSize;
    }
    return static_cast<DWORD>(copied);
}

// Finds a module loaded earlier without adding a reference to it.
HMODULE GetModuleHandleW(LPCWSTR lpModuleName) {
    auto& table = ModuleTable::instance();
    if (!lpModuleName) return table.executable();
    if (HMODULE builtIn = FindBuiltInModule(to_utf8(lpModuleName))) return builtIn;
    const std::string path = resolve_library_path(to_utf8(lpModuleName));
    HMODULE module = table.find(canonical(path));
    if (!module) SetLastError(ERROR_MOD_NOT_FOUND);
    return module;
}

void SetLibrarySearchFolder(const char* folder) { set_library_search_folder(folder); }

BOOL SetDllDirectoryW(LPCWSTR lpPathName) {
    std::string folder = lpPathName ? to_utf8(lpPathName) : std::string();
    for (char& c : folder)
        if (c == '\\') c = '/';
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    set_dll_directory(folder);
    return TRUE;
}
