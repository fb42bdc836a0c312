/*
 * Keeps two atomic counters, live objects and server locks, which LiveObject and the class factory
 * update and DllCanUnloadNow reads through CanUnload.
 */
#include "lensview/live_objects.h"

#include <atomic>

namespace lensview {
namespace {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

}  // namespace

void ObjectCreated() { ++g_objects; }
void ObjectDestroyed() { --g_objects; }
void LockServer(bool lock) { lock ? ++g_locks : --g_locks; }
bool CanUnload() { return g_objects == 0 && g_locks == 0; }

}  // namespace lensview
