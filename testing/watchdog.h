// Makes a hanging test fail instead of stall: unless it is destroyed before
// its deadline, it prints what hung and aborts the process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    explicit Watchdog(std::chrono::milliseconds deadline = std::chrono::seconds(10), std::string what = "test")
        : m_thread([this, deadline, what = std::move(what)] { Watch(deadline, what); }) {}

    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_done = true;
        }
        m_done_changed.notify_all();
        m_thread.join();
    }

    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch(std::chrono::milliseconds deadline, const std::string& what) {
        std::unique_lock lock(m_mutex);
        if (!m_done_changed.wait_for(lock, deadline, [this] { return m_done; })) {
            std::fprintf(stderr, "watchdog: %s did not finish within %lld ms\n", what.c_str(),
                         static_cast<long long>(deadline.count()));
            std::abort();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_done_changed;
    bool m_done = false;
    std::thread m_thread;  // last: starts once the members above exist
};
