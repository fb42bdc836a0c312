// Watchdog: a thread that waits for the deadline or for its owner's end.
#include "platform/dialogs/testing/watchdog.h"

#include <cstdio>
#include <cstdlib>

Watchdog::Watchdog(std::chrono::milliseconds deadline, std::string what) {
    m_thread = std::thread([this, deadline, what = std::move(what)] {
        std::unique_lock lock(m_mutex);
        // wait_for with a predicate returns false only when the deadline passes and m_done is
        // still false. The destructor sets m_done under the mutex, so a finish that comes before
        // the wait starts is not missed.
        if (!m_done_changed.wait_for(lock, deadline, [this] { return m_done; })) {
            std::fprintf(stderr, "watchdog: %s did not finish within %lld ms\n", what.c_str(),
                         static_cast<long long>(deadline.count()));
            std::abort();
        }
    });
}

Watchdog::~Watchdog() {
    {
        std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_done_changed.notify_all();
    m_thread.join();
}
