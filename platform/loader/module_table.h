// The libraries this process has loaded through the loader calls, so that
// module handles can be checked, counted and named. The executable itself is
// a permanent entry.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "platform/types/wintypes.h"

class ModuleTable {
public:
    static ModuleTable& instance();

    // Records one more reference to a library just opened with dlopen.
    HMODULE add(void* library, const std::string& path);
    // Drops one reference, closing the library with it; false if unknown.
    bool release(HMODULE module);
    // The dlopen handle behind a module, or null if the module is unknown.
    void* library(HMODULE module) const;
    // The module's file path; false if the module is unknown.
    bool path(HMODULE module, std::string* path) const;
    // The loaded module with that canonical path, or null.
    HMODULE find(const std::string& path) const;
    HMODULE executable() const { return m_executable; }

private:
    ModuleTable();

    struct Entry {
        void* library = nullptr;
        std::string path;
        int references = 0;
    };

    mutable std::mutex m_mutex;
    std::unordered_map<HMODULE, Entry> m_modules;
    HMODULE m_executable = nullptr;
};
