/*
 * Runs closures once on the creating thread's message loop, through a message-only window. Add
 * files each closure under a fresh id, and that id becomes the posted message's wParam or the
 * timer id. Run finds the closure by that id, removes it from m_work and only then calls it, so
 * work that adds more work does not disturb the map.
 */
#include "checkup/ui_work.h"

#include "checkup/message_only_window.h"

namespace {

constexpr const char16_t* kClassName = u"CheckupUiWork";
constexpr UINT kRunMessage = WM_APP + 0x120;

}  // namespace

CUiWork::CUiWork() {
    m_hwnd = CreateMessageOnlyWindow(kClassName, &CUiWork::WindowProc, this);
}

CUiWork::~CUiWork() { DestroyWindow(m_hwnd); }

UINT_PTR CUiWork::Add(std::function<void()> work) {
    const UINT_PTR id = m_nextId++;
    m_work[id] = std::move(work);
    return id;
}

void CUiWork::Post(std::function<void()> work) { PostMessageW(m_hwnd, kRunMessage, Add(std::move(work)), 0); }

void CUiWork::After(UINT delay_ms, std::function<void()> work) {
    SetTimer(m_hwnd, Add(std::move(work)), delay_ms, nullptr);
}

void CUiWork::Run(UINT_PTR id) {
    // Makes After one-shot; for posted work no timer has this id, so the call changes nothing.
    KillTimer(m_hwnd, id);
    auto found = m_work.find(id);
    if (found == m_work.end()) return;
    std::function<void()> work = std::move(found->second);
    m_work.erase(found);
    work();
}

LRESULT CUiWork::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CUiWork*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr && (message == kRunMessage || message == WM_TIMER)) {
        self->Run(wParam);
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}
