// The media pipeline's worker thread: asynchronous callbacks and the
// sessions' operations run there, one at a time, in posting order. It runs
// between the first MFStartup and the MFShutdown that balances the last.
// Platform-internal.
#pragma once

#include <functional>

namespace platform::mf {

// Runs work on the worker thread. False (and the work dropped, outside any
// lock) when the pipeline is not running.
bool PostWork(std::function<void()> work);
// Whether MFStartup has been called more often than MFShutdown.
bool PipelineRunning();

}  // namespace platform::mf
