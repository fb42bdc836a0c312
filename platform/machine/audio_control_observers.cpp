/*
 * Keeps a process-wide set of audio control observers, keyed by cookies counted up from 1, behind
 * one mutex. A notification copies every observer under the lock and calls the copies after
 * releasing it, in cookie order, so an observer may add or remove observers without deadlocking.
 */
#include "platform/machine/audio_control_observers.h"

#include <map>
#include <mutex>
#include <vector>

namespace platform::machine {
namespace {

struct Observers {
    std::mutex mutex;
    std::map<int, AudioControlObserver> by_cookie;
    int next_cookie = 1;
};

Observers& TheObservers() {
    static Observers* observers = new Observers;  // outlives every static that reports at exit
    return *observers;
}

}  // namespace

int AddAudioControlObserver(AudioControlObserver observer) {
    Observers& observers = TheObservers();
    std::lock_guard lock(observers.mutex);
    // Cookies are never reused, so removing a stale cookie cannot drop a newer observer.
    const int cookie = observers.next_cookie++;
    observers.by_cookie.emplace(cookie, std::move(observer));
    return cookie;
}

void RemoveAudioControlObserver(int cookie) {
    Observers& observers = TheObservers();
    std::lock_guard lock(observers.mutex);
    observers.by_cookie.erase(cookie);
}

void NotifyAudioControlObservers(DWORD devinst, AudioControl control) {
    std::vector<AudioControlObserver> calls;
    {
        Observers& observers = TheObservers();
        std::lock_guard lock(observers.mutex);
        for (const auto& [cookie, observer] : observers.by_cookie) calls.push_back(observer);
    }
    // An observer removed after the copy was taken is still called this once.
    for (const auto& call : calls) call(devinst, control);
}

}  // namespace platform::machine
