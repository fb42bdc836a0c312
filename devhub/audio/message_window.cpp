#include "devhub/audio/message_window.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "devhub/support/window_class.h"
#include "platform/loader/loader.h"
#include "platform/windows/winuser.h"

namespace {

// One window's entry: the object its messages go to, and the lock held while
// one is being handled (recursive: a handler may send to its own window or
// destroy it).
struct Entry {
    std::recursive_mutex mutex;
    Window* pWindow = nullptr;
};

struct Table {
    std::mutex mutex;
    std::map<HWND, std::shared_ptr<Entry>> entries;
};

// Made on first use and kept while the process runs: windows may be
// destroyed by statics at exit.
std::atomic<Table*> g_pTable{nullptr};

Table& TheTable() {
    Table* pTable = g_pTable.load();
    if (pTable != nullptr) return *pTable;
    auto* pCreated = new Table;
    if (g_pTable.compare_exchange_strong(pTable, pCreated)) return *pCreated;
    delete pCreated;  // another thread came first
    return *pTable;
}

// When the library is unloaded with none of its windows left, the table goes
// with it; with windows left (as at process exit) it stays.
struct TableReclaim {
    ~TableReclaim() {
        Table* pTable = g_pTable.load();
        if (pTable == nullptr) return;
        {
            std::lock_guard lock(pTable->mutex);
            if (!pTable->entries.empty()) return;
        }
        g_pTable = nullptr;
        delete pTable;
    }
} g_tableReclaim;

std::shared_ptr<Entry> Find(HWND hWnd) {
    Table& table = TheTable();
    std::lock_guard lock(table.mutex);
    auto found = table.entries.find(hWnd);
    return found == table.entries.end() ? nullptr : found->second;
}

}  // namespace

Window::~Window() { Destroy(); }

bool Window::Create(const HiddenWindowClass& windowClass, DWORD dwStyle, const WCHAR* pszTitle, int x, int y, int cx,
                    int cy) {
    if (m_hWnd != nullptr) return true;
    const HINSTANCE hInstance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.style = windowClass.uStyle;
    wc.lpfnWndProc = &Window::SharedWindowProc;
    wc.hInstance = hInstance;
    if (windowClass.nBrushColour >= 0) wc.hbrBackground = reinterpret_cast<void*>(LONG_PTR{windowClass.nBrushColour} + 1);
    wc.lpszClassName = windowClass.pszName;
    // Also takes over a class an unloaded copy of the library left behind.
    if (!RegisterLibraryWindowClass(wc)) return false;
    const HWND hWnd =
        CreateWindowExW(0, windowClass.pszName, pszTitle, dwStyle, x, y, cx, cy, nullptr, nullptr, hInstance, nullptr);
    if (hWnd == nullptr) return false;
    auto entry = std::make_shared<Entry>();
    entry->pWindow = this;
    {
        Table& table = TheTable();
        std::lock_guard lock(table.mutex);
        table.entries[hWnd] = std::move(entry);
    }
    m_hWnd = hWnd;
    return true;
}

void Window::Destroy() {
    const HWND hWnd = m_hWnd;
    if (hWnd == nullptr) return;
    m_hWnd = nullptr;
    std::shared_ptr<Entry> entry;
    {
        Table& table = TheTable();
        std::lock_guard lock(table.mutex);
        auto found = table.entries.find(hWnd);
        if (found != table.entries.end()) {
            entry = std::move(found->second);
            table.entries.erase(found);
        }
    }
    if (entry) {
        std::lock_guard lock(entry->mutex);  // a message being handled elsewhere ends first
        entry->pWindow = nullptr;
    }
    if (!DestroyWindow(hWnd)) PostMessageW(hWnd, WM_CLOSE, 0, 0);
}

LRESULT Window::SharedWindowProc(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    if (std::shared_ptr<Entry> entry = Find(hWnd)) {
        std::lock_guard lock(entry->mutex);
        if (entry->pWindow != nullptr) return entry->pWindow->HandleMessage(hWnd, uMsg, wParam, lParam);
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}
