// Ends a hanging test: aborts the process if not disarmed (destroyed)
// within its deadline, so that a deadlock fails instead of stalling.
#pragma once

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace devhub_test {

class Watchdog {
public:
    explicit Watchdog(int seconds) : m_thread([this, seconds] { Watch(seconds); }) {}
    ~Watchdog() {
        {
            std::lock_guard lock(m_mutex);
            m_bDone = true;
        }
        m_done.notify_all();
        m_thread.join();
    }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    void Watch(int seconds) {
        std::unique_lock lock(m_mutex);
        if (!m_done.wait_for(lock, std::chrono::seconds(seconds), [this] { return m_bDone; })) {
            std::fprintf(stderr, "watchdog: test still running after %d s, aborting\n", seconds);
            std::abort();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_done;
    bool m_bDone = false;
    std::thread m_thread;
};

}  // namespace devhub_test
