// The little a program needs of its operating system beside the library:
// a thread that dispatches window messages, as the library's client thread
// must for its events to arrive.
#pragma once

#include <functional>

namespace example_host {

// Dispatches this thread's messages until done() holds or timeoutMs passed;
// true when done() held.
bool DispatchMessagesUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace example_host
