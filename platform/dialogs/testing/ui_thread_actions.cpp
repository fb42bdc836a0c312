// UiThreadActions: a message window whose posted messages run queued actions.
#include "platform/dialogs/testing/ui_thread_actions.h"

#include <algorithm>

namespace {
constexpr const char16_t* kClassName = u"UiThreadActions";
// The private message number and WM_TIMER are the only messages WindowProc acts on; every other
// message goes to DefWindowProcW.
constexpr UINT kRunMessage = WM_APP + 7;
}  // namespace

UiThreadActions::UiThreadActions() {
    WNDCLASSW existing{};
    // The class is registered once per process. A later instance finds it with GetClassInfoW and
    // skips RegisterClassW, which fails for a name that is already registered.
    if (!GetClassInfoW(nullptr, kClassName, &existing)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &UiThreadActions::WindowProc;
        wc.lpszClassName = kClassName;
        RegisterClassW(&wc);
    }
    // HWND_MESSAGE makes a message-only window that is never shown. It belongs to the creating
    // thread, so whatever loop that thread runs dispatches its messages, including a modal
    // dialog's loop.
    m_hwnd = CreateWindowExW(0, kClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    // WindowProc is static and finds the instance through GWLP_USERDATA. Messages that arrive
    // before this line see null and go to DefWindowProcW.
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

UiThreadActions::~UiThreadActions() { DestroyWindow(m_hwnd); }

void UiThreadActions::Post(std::function<void()> action) {
    {
        std::lock_guard lock(m_mutex);
        m_actions.push_back(std::move(action));
    }
    // Each action gets exactly one posted message, so each RunNext takes one action from the
    // front. The post happens after the lock is released.
    PostMessageW(m_hwnd, kRunMessage, 0, 0);
}

void UiThreadActions::PostAfter(UINT delay_ms, std::function<void()> action) {
    UINT_PTR id = 0;
    {
        std::lock_guard lock(m_mutex);
        // Timer IDs start at 1 and only grow, so each pending timed action has its own ID, and
        // WM_TIMER's wParam picks it out.
        id = m_next_timer++;
        m_timed.emplace_back(id, std::move(action));
    }
    SetTimer(m_hwnd, id, delay_ms, nullptr);
}

LRESULT UiThreadActions::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<UiThreadActions*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr && message == kRunMessage) {
        self->RunNext();
        return 0;
    }
    if (self != nullptr && message == WM_TIMER) {
        self->RunTimer(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void UiThreadActions::RunNext() {
    std::function<void()> action;
    {
        std::lock_guard lock(m_mutex);
        if (m_actions.empty()) {
            return;
        }
        action = std::move(m_actions.front());
        m_actions.pop_front();
    }
    // The action runs outside the lock, so it can call Post or PostAfter itself without blocking
    // on m_mutex.
    action();
}

void UiThreadActions::RunTimer(UINT_PTR id) {
    // The timer is killed first so that a repeating tick cannot run the action twice. An ID with
    // no stored entry just returns.
    KillTimer(m_hwnd, id);
    std::function<void()> action;
    {
        std::lock_guard lock(m_mutex);
        const auto it = std::find_if(m_timed.begin(), m_timed.end(), [id](const auto& entry) { return entry.first == id; });
        if (it == m_timed.end()) {
            return;
        }
        action = std::move(it->second);
        m_timed.erase(it);
    }
    action();
}
