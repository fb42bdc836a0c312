/*
 * Keeps the process-wide registry of window classes behind one mutex, keyed by the NameKey of each
 * class name, with atoms counted up from 0xC000. RegisterClassW copies the caller's WNDCLASSW into
 * a shared WindowClass. UseWindowClass and ReleaseWindowClass count the windows built on a class,
 * and UnregisterClassW refuses while that count is above zero. Every lookup accepts either a name
 * string or an atom carried in the pointer value.
 */
#include "platform/windows/window_class_table.h"

#include <mutex>
#include <unordered_map>

#include "platform/windows/name_key.h"

namespace platform::windows {
namespace {

// windows counts users taken by UseWindowClass and not yet given back by ReleaseWindowClass; a new
// registration starts it at 0.
struct ClassEntry {
    std::shared_ptr<WindowClass> window_class;
    int windows = 0;
};

struct ClassTable {
    std::mutex mutex;
    std::unordered_map<std::u16string, ClassEntry> classes;  // by NameKey
    // Each registration takes the next atom, and nothing hands an atom back, so an unregistered
    // class's atom is not reused.
    ATOM next_atom = 0xC000;
};

ClassTable& Table() {
    // The table is never deleted, so it stays usable while other static objects are destroyed.
    static ClassTable* table = new ClassTable;
    return *table;
}

// A class name below 0x10000 is an atom, not a pointer.
bool IsAtom(LPCWSTR name) { return reinterpret_cast<ULONG_PTR>(name) < 0x10000; }

// A name is found through its key; atoms have no index of their own, so an atom is found by
// scanning every class. A null argument finds nothing.
ClassEntry* FindLocked(ClassTable& table, LPCWSTR name_or_atom) {
    if (!name_or_atom) return nullptr;
    if (!IsAtom(name_or_atom)) {
        auto it = table.classes.find(NameKey(name_or_atom));
        return it == table.classes.end() ? nullptr : &it->second;
    }
    // The atom is the pointer value itself; for example, a pointer value of 0xC002 looks up atom
    // 0xC002.
    auto atom = static_cast<ATOM>(reinterpret_cast<ULONG_PTR>(name_or_atom));
    for (auto& [key, entry] : table.classes)
        if (entry.window_class->atom == atom) return &entry;
    return nullptr;
}

}  // namespace

std::shared_ptr<WindowClass> UseWindowClass(LPCWSTR name_or_atom) {
    ClassTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    ClassEntry* entry = FindLocked(table, name_or_atom);
    if (!entry) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    // The increment happens under the same lock as UnregisterClassW's count check, so a class
    // cannot be removed between this lookup and the count.
    ++entry->windows;
    return entry->window_class;
}

void ReleaseWindowClass(const WindowClass& window_class) {
    ClassTable& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    // The entry is found again by name and compared by address, so only the entry that still holds
    // this very WindowClass loses a count.
    auto it = table.classes.find(NameKey(window_class.name.c_str()));
    if (it != table.classes.end() && it->second.window_class.get() == &window_class) --it->second.windows;
}

}  // namespace platform::windows

using platform::windows::Table;

ATOM RegisterClassW(const WNDCLASSW* lpWndClass) {
    // Rejects a missing name, an atom passed as a name, an empty name and a negative extra-byte
    // count.
    if (!lpWndClass || !lpWndClass->lpszClassName || platform::windows::IsAtom(lpWndClass->lpszClassName) ||
        !lpWndClass->lpszClassName[0] || lpWndClass->cbWndExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    auto& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    std::u16string key = platform::windows::NameKey(lpWndClass->lpszClassName);
    if (table.classes.count(key)) {
        SetLastError(ERROR_CLASS_ALREADY_EXISTS);
        return 0;
    }
    auto window_class = std::make_shared<platform::windows::WindowClass>();
    window_class->name = lpWndClass->lpszClassName;
    window_class->atom = table.next_atom++;
    window_class->info = *lpWndClass;
    // The name is pointed at the class's own copy, which lives as long as the shared WindowClass
    // does.
    window_class->info.lpszClassName = window_class->name.c_str();
    window_class->info.lpszMenuName = nullptr;  // the caller's text may not outlive the call
    table.classes[key] = {window_class, 0};
    return window_class->atom;
}

BOOL UnregisterClassW(LPCWSTR lpClassName, HINSTANCE /*hInstance*/) {
    auto& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto* entry = platform::windows::FindLocked(table, lpClassName);
    if (!entry) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    // Refused while any window counted by UseWindowClass has not yet been released.
    if (entry->windows > 0) {
        SetLastError(ERROR_CLASS_HAS_WINDOWS);
        return FALSE;
    }
    // The erase uses the stored name's key, because lpClassName may be an atom rather than a
    // string.
    table.classes.erase(platform::windows::NameKey(entry->window_class->name.c_str()));
    return TRUE;
}

BOOL GetClassInfoW(HINSTANCE /*hInstance*/, LPCWSTR lpClassName, WNDCLASSW* lpWndClass) {
    auto& table = Table();
    std::lock_guard<std::mutex> lock(table.mutex);
    auto* entry = platform::windows::FindLocked(table, lpClassName);
    if (!entry || !lpWndClass) {
        // An unknown class reports ERROR_CLASS_DOES_NOT_EXIST even when the buffer is also null; a
        // found class with a null buffer reports ERROR_INVALID_PARAMETER.
        SetLastError(entry ? ERROR_INVALID_PARAMETER : ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    *lpWndClass = entry->window_class->info;
    return TRUE;
}
