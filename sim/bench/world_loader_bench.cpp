// The world loader timed for growing scenarios: reading the scenario file,
// building the world from it, and loading it into the machine (a fresh
// build, the switch and its arrivals). Every device line leaves the name to
// the loader, as most scenarios do. The time per device should stay flat as
// the scenario grows.
//
//     sim_world_bench [--table]
// --table adds one "key=value" line per figure for scripts.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "sim/machine/machine.h"
#include "sim/machine/scenario_parser.h"
#include "sim/machine/world.h"
#include "testing/scratch_folder.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRepetitions = 5;

// n devices of the usual models in turn, none of them named.
std::string ScenarioOf(int n) {
    static const char* const kModels[] = {"webcam", "onboard-audio", "keyboard", "mx7700-camera",
                                          "mx7700-speakerphone"};
    std::string text;
    for (int i = 0; i < n; ++i) text += std::string("device ") + kModels[i % 5] + "\n";
    return text;
}

// The best of a few runs after an untimed one, which warms the allocator and
// the caches: on a shared machine the others' load only ever adds time.
template <typename Fn>
double BestMilliseconds(Fn&& fn) {
    fn();
    std::vector<double> samples;
    for (int i = 0; i < kRepetitions; ++i) {
        const auto start = Clock::now();
        fn();
        samples.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return *std::min_element(samples.begin(), samples.end());
}

struct Figures {
    bool ok = true;
    double readMs = 0, buildMs = 0, loadMs = 0;
};

Figures Measure(int nDevices, const ScratchFolder& folder) {
    Figures f;
    const std::string path = folder.File("world.scenario");
    WriteText(path, ScenarioOf(nDevices));
    sim::Scenario scenario;
    f.readMs = BestMilliseconds([&] {
        std::string error;
        scenario = sim::Scenario{};
        if (!sim::ReadScenarioFile(path, &scenario, &error)) f.ok = false;
    });
    f.buildMs = BestMilliseconds([&] {
        if (sim::World::Build(scenario)->devices().size() != static_cast<size_t>(nDevices)) f.ok = false;
    });
    const sim::Scenario empty;
    std::vector<double> loads;
    for (int i = 0; i < kRepetitions; ++i) {
        sim::machine().LoadScenario(empty);
        const auto start = Clock::now();
        sim::machine().LoadScenario(scenario);
        loads.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    f.loadMs = *std::min_element(loads.begin(), loads.end());
    sim::machine().LoadScenario(empty);
    return f;
}

}  // namespace

int main(int argc, char** argv) {
    const bool bTable = argc == 2 && std::strcmp(argv[1], "--table") == 0;
    if (argc > 1 && !bTable) {
        std::fprintf(stderr, "usage: sim_world_bench [--table]\n");
        return 2;
    }
    ScratchFolder folder;
    // The process's heap grows once, on the largest world, outside the
    // figures: otherwise the first size measured pays for it alone.
    sim::Scenario warm;
    std::string error;
    if (!sim::ParseScenario(ScenarioOf(8000), "warm-up", &warm, &error)) return std::puts(error.c_str()), 1;
    sim::World::Build(warm);
    warm = {};
    std::printf("world loader, unnamed devices of five models, best of %d, us per device:\n", kRepetitions);
    std::printf("%9s %10s %10s %14s %10s %12s\n", "devices", "read", "build", "machine load", "total",
                "total ms");
    bool bAllOk = true;
    for (const int nDevices : {1500, 5000, 8000}) {
        const Figures f = Measure(nDevices, folder);
        if (!f.ok) {
            std::printf("%9d  the scenario did not load\n", nDevices);
            bAllOk = false;
            continue;
        }
        // The machine's load builds the world itself: read + load is the whole way.
        const double totalMs = f.readMs + f.loadMs;
        const double perDevice = 1000.0 / nDevices;
        std::printf("%9d %10.2f %10.2f %14.2f %10.2f %12.1f\n", nDevices, f.readMs * perDevice, f.buildMs * perDevice,
                    f.loadMs * perDevice, totalMs * perDevice, totalMs);
        if (bTable)
            std::printf("world_read_us_per_device.%d=%.1f\nworld_build_us_per_device.%d=%.1f\n"
                        "world_load_us_per_device.%d=%.1f\nworld_total_us_per_device.%d=%.1f\n",
                        nDevices, f.readMs * perDevice, nDevices, f.buildMs * perDevice, nDevices,
                        f.loadMs * perDevice, nDevices, totalMs * perDevice);
    }
    std::printf("(machine load: a fresh world build, the switch from an empty world and its arrivals)\n");
    return bAllOk ? 0 : 1;
}
