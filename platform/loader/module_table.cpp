// The table of loaded modules.
#include "platform/loader/module_table.h"

#include <dlfcn.h>

#include "platform/loader/library_path.h"

ModuleTable& ModuleTable::instance() {
    // Never destroyed: threads still running at exit may use it.
    static ModuleTable* const table = new ModuleTable;
    return *table;
}

// The executable's entry comes from dlopen(nullptr) and starts with one reference. release returns
// early for it, so it is never erased or closed.
ModuleTable::ModuleTable() {
    void* self = dlopen(nullptr, RTLD_NOW);
    m_executable = static_cast<HMODULE>(self);
    m_modules[m_executable] = Entry{self, executable_path(), 1};
}

// The handle is the dlopen handle itself. Loading the same library again gives the same handle, so
// it lands on the existing entry, adds one reference and keeps the first path.
HMODULE ModuleTable::add(void* library, const std::string& path) {
    const auto module = static_cast<HMODULE>(library);
    std::lock_guard<std::mutex> lock(m_mutex);
    Entry& entry = m_modules[module];
    entry.library = library;
    if (entry.path.empty()) entry.path = path;
    ++entry.references;
    return module;
}

bool ModuleTable::release(HMODULE module) {
    // Returns true without counting down or calling dlclose, so FreeLibrary on the executable
    // succeeds any number of times.
    if (module == m_executable) return true;  // The executable stays loaded.
    void* library = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_modules.find(module);
        if (it == m_modules.end()) return false;
        library = it->second.library;
        if (--it->second.references == 0) m_modules.erase(it);
    }
    // dlclose runs outside the lock, once per release, matching the dlopen made by each successful
    // load.
    dlclose(library);
    return true;
}

void* ModuleTable::library(HMODULE module) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_modules.find(module);
    return it == m_modules.end() ? nullptr : it->second.library;
}

bool ModuleTable::path(HMODULE module, std::string* path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    const auto it = m_modules.find(module);
    if (it == m_modules.end()) return false;
    *path = it->second.path;
    return true;
}

// This is a linear scan with an exact string compare, so callers must pass the canonical path that
// add stored.
HMODULE ModuleTable::find(const std::string& path) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const auto& [module, entry] : m_modules)
        if (entry.path == path) return module;
    return nullptr;
}
