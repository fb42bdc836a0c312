// Makes large allocations fail on the calling thread, to drive the paths
// that must turn running out of memory into a result. Linking
// failing_allocations.cpp replaces the program's operator new.
#pragma once

#include <cstddef>

namespace devhub_test {

// While alive, every allocation of at least minBytes made by this thread
// throws std::bad_alloc. Smaller ones (the platform's lock waits, for
// instance) still succeed.
class FailingAllocations {
public:
    explicit FailingAllocations(std::size_t minBytes);
    ~FailingAllocations();
    FailingAllocations(const FailingAllocations&) = delete;
    FailingAllocations& operator=(const FailingAllocations&) = delete;
};

}  // namespace devhub_test
