// Watchdog: makes a hanging test fail instead of stall. Unless it is
// destroyed before the deadline, it prints what hung and aborts the process.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

class Watchdog {
public:
    explicit Watchdog(std::chrono::milliseconds deadline = std::chrono::seconds(10), std::string what = "test");
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_done_changed;
    bool m_done = false;
    std::thread m_thread;
};
