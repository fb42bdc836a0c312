// Runs a step that may allocate and turns running out of memory into a
// result: the library answers with codes, never with exceptions.
#pragma once

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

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

// Makes room for one more element, growing geometrically; may throw
// std::bad_alloc (call it inside TryAllocate). Reserving before a change lets
// the change itself be made without any step that can fail.
template <typename T>
void ReserveOneMore(std::vector<T>* pVector) {
    if (pVector->size() < pVector->capacity()) return;
    pVector->reserve(std::max<std::size_t>(4, 2 * pVector->capacity()));
}
