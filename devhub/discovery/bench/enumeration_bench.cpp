// Full enumeration plus device list image for growing simulated machines.
// The time per device should stay flat as the machine grows.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "devhub/discovery/rk_service_helper.h"
#include "sim/sim.h"

namespace {

// Stands in for the core device manager.
class IgnoringCore : public IRKSericeHelperCallback {
public:
    HRESULT Reserved0() override { return S_OK; }
    HRESULT Reserved1() override { return S_OK; }
    HRESULT OnSharedMemoryChanged(void*, BOOL) override { return S_OK; }
};

// A machine of n webcams: one capture interface each.
bool LoadMachineOf(int64_t n) {
    char path[] = "/tmp/devhub-bench-XXXXXX.scenario";
    const int fd = mkstemps(path, 9);
    if (fd < 0) return false;
    close(fd);
    {
        std::ofstream file(path);
        for (int64_t i = 0; i < n; ++i) file << "device webcam name=cam" << i << "\n";
    }
    std::string error;
    const bool loaded = sim::LoadScenario(path, &error);
    std::remove(path);
    return loaded;
}

void BM_FullEnumerationAndImage(benchmark::State& state) {
    const int64_t devices = state.range(0);
    if (!LoadMachineOf(devices)) {
        state.SkipWithError("scenario not loaded");
        return;
    }
    IgnoringCore core;
    auto* helper = new CRKServiceHelper;
    if (FAILED(helper->Initialize(&core, FALSE))) {
        state.SkipWithError("initialisation failed");
        helper->Release();
        return;
    }
    for (auto _ : state) {
        helper->Explorer().Refresh(-1);
        helper->OnDeviceListChanged(FALSE);
    }
    state.counters["per_device"] =
        benchmark::Counter(static_cast<double>(devices), benchmark::Counter::kIsIterationInvariantRate |
                                                             benchmark::Counter::kInvert);
    helper->Release();
}

BENCHMARK(BM_FullEnumerationAndImage)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
