// A second user-interface thread for tests: it pumps messages and runs test
// code on itself on request, so that windows can be created on, and called
// from, another thread.
#pragma once

#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "platform/windows/winuser.h"

class UiThread {
public:
    UiThread() {
        std::promise<DWORD> started;
        auto id = started.get_future();
        // The promise moves into the thread, so it outlives its own set_value.
        thread_ = std::thread([this, promise = std::move(started)]() mutable { Loop(promise); });
        id_ = id.get();
    }

    ~UiThread() {
        PostThreadMessageW(id_, WM_QUIT, 0, 0);
        thread_.join();
    }

    UiThread(const UiThread&) = delete;
    UiThread& operator=(const UiThread&) = delete;

    DWORD Id() const { return id_; }

    // Runs fn on the thread; the future is ready once it has run.
    std::future<void> RunAsync(std::function<void()> fn) {
        auto task = std::make_unique<std::packaged_task<void()>>(std::move(fn));
        auto done = task->get_future();
        PostThreadMessageW(id_, kRunMessage, 0, reinterpret_cast<LPARAM>(task.release()));
        return done;
    }

    // Runs fn on the thread and waits for it. The calling thread does not
    // pump meanwhile, so fn must not send to the caller's windows.
    void Run(std::function<void()> fn) { RunAsync(std::move(fn)).get(); }

private:
    static constexpr UINT kRunMessage = WM_APP + 0x3FF;

    void Loop(std::promise<DWORD>& started) {
        MSG msg;
        PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts
        started.set_value(GetCurrentThreadId());
        while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
            if (!msg.hwnd && msg.message == kRunMessage) {
                std::unique_ptr<std::packaged_task<void()>> task(
                    reinterpret_cast<std::packaged_task<void()>*>(msg.lParam));
                (*task)();
            } else {
                DispatchMessageW(&msg);
            }
        }
    }

    DWORD id_ = 0;
    std::thread thread_;
};
