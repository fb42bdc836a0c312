// A stand-in for a toolkit's event loop: Wait() sleeps until Wake() or the
// timeout, and the hook counts both so that tests can wait for them.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <vector>

#include "platform/windows/message_wait_hook.h"

class FakeWaitHook final : public MessageWaitHook {
public:
    void Wait(int timeout_ms) override {
        std::unique_lock<std::mutex> lock(mutex_);
        timeouts_.push_back(timeout_ms);
        changed_.notify_all();
        auto woken = [this] { return wake_pending_; };
        if (timeout_ms < 0)
            changed_.wait(lock, woken);
        else
            changed_.wait_for(lock, std::chrono::milliseconds(timeout_ms), woken);
        wake_pending_ = false;
    }

    void Wake() override {
        std::lock_guard<std::mutex> lock(mutex_);
        ++wakes_;
        wake_pending_ = true;
        changed_.notify_all();
    }

    int Wakes() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return wakes_;
    }
    std::vector<int> Timeouts() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return timeouts_;
    }
    // Until Wake() has been called count times in all.
    void AwaitWakes(int count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return wakes_ >= count; });
    }
    // Until Wait() has been entered count times in all.
    void AwaitWaits(size_t count) {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return timeouts_.size() >= count; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool wake_pending_ = false;
    int wakes_ = 0;
    std::vector<int> timeouts_;
};
