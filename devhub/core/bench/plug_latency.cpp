// Time from a plug or an unplug in the simulated machine to the client
// sink's event, through the library loaded as a program loads it, with the
// maker's camera among a growing number of other makers' devices. Most of it
// is the update thread's deliberate settle time; the figure of interest is
// the rest.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "devhub/core/bench/bench_figures.h"
#include "devhub/core/device_update_thread.h"
#include "devhub/core/tests/support/event_recorder.h"
#include "testing/message_pump.h"
#include "include/devhub.h"
#include "platform/loader/loader.h"
#include "sim/sim.h"

namespace devhub_bench {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kDeadlineMs = 60000;

// Records when the camera's first arrival or removal since the last reset
// reached the sink.
class TimedSink : public devhub_test::EventRecorder {
public:
    LONG OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) override {
        if (lDeviceType == DT_VIDEO) Note(m_bArrived, m_arrival);
        return EventRecorder::OnDeviceArrival(lDeviceId, lDeviceType);
    }
    LONG OnDeviceRemoval(LONG lDeviceId, LONG lDeviceType) override {
        if (lDeviceType == DT_VIDEO) Note(m_bRemoved, m_removal);
        return EventRecorder::OnDeviceRemoval(lDeviceId, lDeviceType);
    }
    void Reset() {
        m_bArrived = false;
        m_bRemoved = false;
    }
    std::atomic<bool> m_bArrived{false}, m_bRemoved{false};
    Clock::time_point m_arrival, m_removal;

private:
    static void Note(std::atomic<bool>& bDone, Clock::time_point& when) {
        if (bDone.load()) return;
        when = Clock::now();
        bDone = true;
    }
};

bool RunCommand(const std::string& command) {
    std::string output;
    return sim::RunCommand(command, &output);
}

// The maker's camera (named "camera") and nDevices - 1 webcams of another maker.
bool LoadMachineOf(int nDevices) {
    char path[] = "/tmp/devhub-core-bench-XXXXXX.scenario";
    const int fd = mkstemps(path, 9);
    if (fd < 0) return false;
    close(fd);
    {
        std::ofstream file(path);
        file << "device mx7700-camera\n";
        for (int i = 1; i < nDevices; ++i) file << "device webcam name=cam" << i << "\n";
        if (!file.flush()) return std::remove(path), false;
    }
    std::string error;
    const bool bLoaded = sim::LoadScenario(path, &error);
    std::remove(path);
    if (!bLoaded) std::printf("%s\n", error.c_str());
    return bLoaded;
}

// Milliseconds from the command to the sink's event, or -1.
double TimeEvent(const std::string& command, TimedSink& sink, const std::atomic<bool>& bEvent,
                 const Clock::time_point& when) {
    sink.Reset();
    const auto start = Clock::now();
    if (!RunCommand(command)) return -1;
    if (!devhub_test::PumpMessagesUntil([&] { return bEvent.load(); }, kDeadlineMs)) return -1;
    return std::chrono::duration<double, std::milli>(when - start).count();
}

double Percentile(std::vector<double> samples, double fraction) {
    std::sort(samples.begin(), samples.end());
    const size_t index = static_cast<size_t>(fraction * static_cast<double>(samples.size() - 1) + 0.5);
    return samples[std::min(index, samples.size() - 1)];
}

}  // namespace

bool MeasurePlugLatency(int nDevices, int nRounds, bool bTable) {
    if (!LoadMachineOf(nDevices)) return false;
    HMODULE hModule = LoadLibraryExW(u"devhub.dll", nullptr, 0);
    auto pfnCreate = hModule != nullptr ? reinterpret_cast<PFN_CreateDeviceManagerFactory>(
                                              GetProcAddress(hModule, kCreateDeviceManagerFactoryName))
                                        : nullptr;
    IOrvDeviceManagerFactory* pFactory = nullptr;
    IOrvDeviceManager* pManager = nullptr;
    if (pfnCreate == nullptr || pfnCreate(&pFactory) != 0 || pFactory->GetDeviceManager(&pManager) != 0) return false;
    TimedSink sink;
    pManager->RegisterEvents(&sink);
    // The first list is taken at start; wait for it before the first unplug.
    bool bOk = devhub_test::PumpMessagesUntil(
        [&] {
            LONG lCount = -1;
            pManager->GetDeviceCount(DT_VIDEO, &lCount);
            return lCount == 1;
        },
        kDeadlineMs);
    std::vector<double> samples;
    for (int i = 0; i < nRounds && bOk; ++i) {
        const double removal = TimeEvent("unplug camera", sink, sink.m_bRemoved, sink.m_removal);
        const double arrival = removal < 0 ? -1 : TimeEvent("plug camera", sink, sink.m_bArrived, sink.m_arrival);
        bOk = removal >= 0 && arrival >= 0;
        samples.push_back(removal);
        samples.push_back(arrival);
    }
    pManager->UnregisterEvents(&sink);
    pFactory->ReleaseDeviceManager(pManager);
    pFactory->Release();
    FreeLibrary(hModule);
    if (!bOk) return false;
    const double settle = CDeviceUpdateThread::kSettleDelayMs;
    const double p50 = Percentile(samples, 0.50) - settle, p99 = Percentile(samples, 0.99) - settle;
    const double best = Percentile(samples, 0) - settle;
    std::printf("plug and unplug to client sink, %d devices, %zu events (settle time %.0f ms):\n", nDevices,
                samples.size(), settle);
    std::printf("  overhead beyond the settle time: p50 %.2f ms, p99 %.2f ms, best %.2f ms\n", p50, p99, best);
    if (bTable)
        std::printf("event_overhead_p50_ms.%d=%.2f\nevent_overhead_p99_ms.%d=%.2f\nevent_samples.%d=%zu\n", nDevices,
                    p50, nDevices, p99, nDevices, samples.size());
    return true;
}

}  // namespace devhub_bench
