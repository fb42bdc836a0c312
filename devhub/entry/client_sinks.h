// The sinks a client registered with one of the public device objects, and
// the object's own end, which a sink may bring about from inside its call.
#pragma once

#include <algorithm>
#include <mutex>
#include <vector>

#include "devhub/entry/client_call_scope.h"
#include "devhub/support/try_allocate.h"

template <typename Sink>
class CClientSinks {
public:
    enum class AddResult { kAdded, kDetached, kNoMemory };

    // A sink already listed is not listed twice.
    AddResult Add(Sink* pSink) {
        std::lock_guard lock(m_mutex);
        if (m_bDetached) return AddResult::kDetached;
        if (std::find(m_sinks.begin(), m_sinks.end(), pSink) != m_sinks.end()) return AddResult::kAdded;
        return TryAllocate([&] { m_sinks.push_back(pSink); }) ? AddResult::kAdded : AddResult::kNoMemory;
    }
    // Answers whether the list is empty now.
    bool Remove(Sink* pSink) {
        std::lock_guard lock(m_mutex);
        auto found = std::find(m_sinks.begin(), m_sinks.end(), pSink);
        if (found != m_sinks.end()) m_sinks.erase(found);
        return m_sinks.empty();
    }
    bool HasSinks() {
        std::lock_guard lock(m_mutex);
        return !m_sinks.empty() && !m_bDetached;
    }
    // Forgets every sink and refuses new ones. True the first time only.
    bool Detach() {
        std::lock_guard lock(m_mutex);
        if (m_bDetached) return false;
        m_bDetached = true;
        m_sinks.clear();
        return true;
    }
    // The owner is to go: true when it may be freed now, false when a relay
    // is running and the owner is freed once the last one returns.
    bool MayFreeNow() {
        std::lock_guard lock(m_mutex);
        if (m_nRelayDepth == 0) return true;
        m_bFreePending = true;
        return false;
    }

    // Calls fn for each sink, in registration order, without holding the
    // lock (relays may run on several threads, and a sink may call back).
    // A sink removed by an earlier one is skipped, and nothing is called
    // once the owner is to go. Answers true when the caller must free the
    // owner now: it was released during the walk and this was the last one.
    template <typename Fn>
    [[nodiscard]] bool Relay(Fn&& fn) {
        std::vector<Sink*> sinks;
        {
            std::lock_guard lock(m_mutex);
            if (!TryAllocate([&] { sinks = m_sinks; })) return false;
            ++m_nRelayDepth;
        }
        {
            CClientCallScope scope;
            for (Sink* pSink : sinks) {
                if (pSink == nullptr || !IsListed(pSink)) continue;
                fn(pSink);
            }
        }
        std::lock_guard lock(m_mutex);
        return --m_nRelayDepth == 0 && m_bFreePending;
    }

private:
    bool IsListed(Sink* pSink) {
        std::lock_guard lock(m_mutex);
        return !m_bFreePending && std::find(m_sinks.begin(), m_sinks.end(), pSink) != m_sinks.end();
    }

    std::mutex m_mutex;
    std::vector<Sink*> m_sinks;
    int m_nRelayDepth = 0;
    bool m_bFreePending = false;
    bool m_bDetached = false;
};
