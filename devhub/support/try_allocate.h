// Runs a step that may allocate and turns running out of memory into a
// result: the library answers with codes, never with exceptions.
#pragma once

#include <new>
#include <utility>

// True when fn ran to its end, false when it ran out of memory (fn must
// leave its objects valid then, as the standard containers do).
template <typename Fn>
bool TryAllocate(Fn&& fn) noexcept {
    try {
        std::forward<Fn>(fn)();
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}
