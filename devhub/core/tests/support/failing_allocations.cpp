/*
 * Replaces the global operator new and delete with malloc and free. The throwing plain form checks
 * two thread-local bounds that a FailingAllocations sets for its lifetime. The array and nothrow
 * forms all route through it, and the nothrow ones turn its throw into nullptr.
 */
#include "devhub/core/tests/support/failing_allocations.h"

#include <cstdlib>
#include <new>

namespace {

// While zero, no size check is made, so the upper bound's value is ignored.
thread_local std::size_t t_failFromBytes = 0;  // 0: nothing fails
thread_local std::size_t t_failUpToBytes = 0;

}  // namespace

namespace devhub_test {

FailingAllocations::FailingAllocations(std::size_t minBytes, std::size_t maxBytes) {
    t_failFromBytes = minBytes;
    t_failUpToBytes = maxBytes;
}

// Clearing the lower bound alone turns the check off.
FailingAllocations::~FailingAllocations() { t_failFromBytes = 0; }

}  // namespace devhub_test

// Every plain form is replaced, so that each allocation pairs with its own
// release whichever form made it (sanitizers check the pairing).
void* operator new(std::size_t size) {
    // With FailingAllocations(64, 128) on this thread, new of 100 bytes throws and new of 200
    // bytes succeeds.
    if (t_failFromBytes != 0 && size >= t_failFromBytes && size <= t_failUpToBytes) throw std::bad_alloc();
    // A zero-size request asks malloc for one byte, so new still returns a usable non-null
    // pointer.
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}

void* operator new[](std::size_t size) { return operator new(size); }

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }

void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
