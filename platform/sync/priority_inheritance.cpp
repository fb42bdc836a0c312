#include "platform/sync/priority_inheritance.h"

#include <pthread.h>

#include <type_traits>

namespace platform::sync {

// std::mutex is a plain pthread mutex here; one that was never locked may be
// initialised again with other attributes.
static_assert(std::is_same_v<std::mutex::native_handle_type, pthread_mutex_t*>);

void InheritPriority(std::mutex& mutex) {
    pthread_mutexattr_t attributes;
    if (pthread_mutexattr_init(&attributes) != 0) return;
    pthread_mutex_t replacement;
    // Where the system has no priority inheritance the mutex stays as it was.
    if (pthread_mutexattr_setprotocol(&attributes, PTHREAD_PRIO_INHERIT) == 0 &&
        pthread_mutex_init(&replacement, &attributes) == 0) {
        pthread_mutex_destroy(&replacement);
        pthread_mutex_destroy(mutex.native_handle());
        pthread_mutex_init(mutex.native_handle(), &attributes);
    }
    pthread_mutexattr_destroy(&attributes);
}

}  // namespace platform::sync
