// The little a program needs of its operating system beside the library:
// the component runtime on its thread, which the camera object needs, and a
// thread that dispatches window messages, as the library's client thread
// must for its events to arrive.
#pragma once

#include <functional>

namespace example_host {

// Joins this thread to the component runtime (CoInitializeEx); false when
// it cannot. Each success is balanced by LeaveComponentRuntime.
bool JoinComponentRuntime();
void LeaveComponentRuntime();

// Dispatches this thread's messages until done() holds or timeoutMs passed;
// true when done() held.
bool DispatchMessagesUntil(const std::function<bool()>& done, int timeoutMs);

}  // namespace example_host
