// The table of built-in system modules.
#include "platform/loader/builtin_modules.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <mutex>

namespace {

// One registered module. Its address doubles as its HMODULE, and references counts the loads that
// have not been released.
struct Module {
    std::string name;  // as registered
    std::vector<BuiltInExport> exports;
    // A withdrawn module keeps its entry, so its old handles stay known but no longer resolve.
    bool withdrawn = false;
    int references = 0;
};

// A module keeps its handle (the address of its entry) for the life of the
// process, also while withdrawn, so that a stale handle is told apart.
struct Table {
    std::mutex mutex;
    // Keyed by Key(name), so different spellings of one module name share a single entry.
    std::map<std::string, std::unique_ptr<Module>> by_key;
};

Table& table() {
    // The table is never destroyed, so it stays usable during static destruction at exit.
    static Table* const instance = new Table;  // never destroyed: used until exit
    return *instance;
}

// "Wtsapi32.dll", "WTSAPI32" and "c:/windows/system32/wtsapi32.DLL" name the same module.
std::string Key(const std::string& name) {
    // Keeps only the text after the last slash or backslash, lowercases it, and then removes a
    // trailing .dll only when something precedes it. For example, "c:/x/WTSAPI32.DLL" becomes
    // "wtsapi32", while ".dll" stays ".dll".
    std::string key = name.substr(name.find_last_of("/\\") == std::string::npos ? 0 : name.find_last_of("/\\") + 1);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    if (key.size() > 4 && key.compare(key.size() - 4, 4, ".dll") == 0) key.resize(key.size() - 4);
    return key;
}

HMODULE HandleOf(Module* module) { return reinterpret_cast<HMODULE>(module); }

Module* Live(Table& t, HMODULE handle) {
    for (auto& [key, module] : t.by_key)
        if (HandleOf(module.get()) == handle) return module->withdrawn ? nullptr : module.get();
    return nullptr;
}

bool Known(Table& t, HMODULE handle) {
    return std::any_of(t.by_key.begin(), t.by_key.end(),
                       [handle](const auto& entry) { return HandleOf(entry.second.get()) == handle; });
}

}  // namespace

void RegisterBuiltInModule(const char* name, std::vector<BuiltInExport> exports) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // Registering a name again, even a withdrawn one, reuses its Module, so the handle stays the
    // same and the reference count is kept.
    auto& module = t.by_key[Key(name)];
    if (!module) module = std::make_unique<Module>();
    module->name = name;
    module->exports = std::move(exports);
    module->withdrawn = false;
}

std::vector<BuiltInExport> WithdrawBuiltInModule(const char* name) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto found = t.by_key.find(Key(name));
    // Withdrawing a module that is unknown or already withdrawn returns an empty list.
    if (found == t.by_key.end() || found->second->withdrawn) return {};
    found->second->withdrawn = true;
    // Outstanding loads are forgotten, so later releases of the old handle fail.
    found->second->references = 0;
    return found->second->exports;
}

HMODULE LoadBuiltInModule(const std::string& name) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto found = t.by_key.find(Key(name));
    if (found == t.by_key.end() || found->second->withdrawn) return nullptr;
    // Each load counts one reference; FindBuiltInModule returns the same handle without counting
    // one.
    ++found->second->references;
    return HandleOf(found->second.get());
}

HMODULE FindBuiltInModule(const std::string& name) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    auto found = t.by_key.find(Key(name));
    if (found == t.by_key.end() || found->second->withdrawn) return nullptr;
    return HandleOf(found->second.get());
}

bool FindBuiltInExport(HMODULE hModule, const char* name, FARPROC* function, DWORD* error) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    // false means the handle is not a built-in module at all, and the outputs are left untouched.
    if (!Known(t, hModule)) return false;
    *function = nullptr;
    Module* module = Live(t, hModule);
    *error = module != nullptr ? ERROR_PROC_NOT_FOUND : ERROR_INVALID_HANDLE;
    if (module == nullptr) return true;
    for (const BuiltInExport& entry : module->exports)
        if (entry.name == name) *function = entry.function;
    return true;
}

bool ReleaseBuiltInModule(HMODULE hModule) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Module* module = Live(t, hModule);
    // Releasing a withdrawn or unknown handle, or releasing more times than it was loaded, returns
    // false and changes nothing.
    if (module == nullptr || module->references == 0) return false;
    --module->references;
    return true;
}

bool BuiltInModuleName(HMODULE hModule, std::string* name) {
    Table& t = table();
    std::lock_guard lock(t.mutex);
    Module* module = Live(t, hModule);
    if (module == nullptr) return false;
    *name = module->name;
    return true;
}
