// Makes large allocations fail on the calling thread, to drive the paths
// that must turn running out of memory into a result. Linking
// failing_allocations.cpp replaces the program's operator new.
#pragma once

#include <cstddef>

namespace devhub_test {

// While alive, every allocation of at least minBytes (and at most maxBytes)
// made by this thread throws std::bad_alloc. Others (the platform's lock
// waits, for instance) still succeed; a narrow range picks out the growth of
// one container of known size.
class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t minBytes, std::size_t maxBytes = static_cast<std::size_t>(-1));
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace devhub_test
