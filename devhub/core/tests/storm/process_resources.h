// What a process holds that a storm could leave behind, counted as the
// platform and the host report it: kernel-object handles, windows and
// timers (user objects), and threads.
#pragma once

#include <ostream>

namespace devhub_test {

struct ProcessResources {
    unsigned long handles = 0;
    unsigned long userObjects = 0;  // windows and timers
    unsigned long threads = 0;

    bool operator==(const ProcessResources&) const = default;
};

ProcessResources CountProcessResources();

inline std::ostream& operator<<(std::ostream& out, const ProcessResources& r) {
    return out << r.handles << " handles, " << r.userObjects << " windows and timers, " << r.threads << " threads";
}

}  // namespace devhub_test
