// Dispatches the calling thread's window messages, as a client thread of the
// library must, until a condition holds or a deadline passes.
#pragma once

#include <functional>

namespace devhub_test {

// True once done() holds; false after timeoutMs.
bool PumpMessagesUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace devhub_test
