// Time from a plug in the simulated machine to the client sink's arrival
// event, through the library loaded as a program loads it. Most of it is the
// update thread's deliberate settle time; the figure of interest is the rest.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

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
constexpr int kDeadlineMs = 20000;

// Records when the first arrival of a camera reached the sink.
class TimedSink : public devhub_test::EventRecorder {
public:
    LONG OnDeviceArrival(LONG lDeviceId, LONG lDeviceType) override {
        if (lDeviceType == DT_VIDEO && !m_bArrived.exchange(true)) m_arrival = Clock::now();
        return EventRecorder::OnDeviceArrival(lDeviceId, lDeviceType);
    }
    void Reset() { m_bArrived = false; }
    std::atomic<bool> m_bArrived{false};
    Clock::time_point m_arrival;
};

bool RunCommand(const std::string& command) {
    std::string output;
    return sim::RunCommand(command, &output);
}

double OneRound(IOrvDeviceManager* pManager, TimedSink& sink) {
    if (!RunCommand("unplug camera")) return -1;
    const bool bGone = devhub_test::PumpMessagesUntil(
        [&] {
            LONG lCount = -1;
            pManager->GetDeviceCount(DT_VIDEO, &lCount);
            return lCount == 0;
        },
        kDeadlineMs);
    if (!bGone) return -1;
    sink.Reset();
    const auto start = Clock::now();
    if (!RunCommand("plug camera")) return -1;
    if (!devhub_test::PumpMessagesUntil([&] { return sink.m_bArrived.load(); }, kDeadlineMs)) return -1;
    return std::chrono::duration<double, std::milli>(sink.m_arrival - start).count();
}

}  // namespace

bool MeasurePlugLatency(int nRounds) {
    HMODULE hModule = LoadLibraryExW(u"devhub.dll", nullptr, 0);
    auto pfnCreate = hModule != nullptr ? reinterpret_cast<PFN_CreateDeviceManagerFactory>(
                                              GetProcAddress(hModule, kCreateDeviceManagerFactoryName))
                                        : nullptr;
    IOrvDeviceManagerFactory* pFactory = nullptr;
    IOrvDeviceManager* pManager = nullptr;
    if (pfnCreate == nullptr || pfnCreate(&pFactory) != 0 || pFactory->GetDeviceManager(&pManager) != 0) return false;
    TimedSink sink;
    pManager->RegisterEvents(&sink);
    double best = 1e9, worst = 0, sum = 0;
    bool bOk = true;
    for (int i = 0; i < nRounds && bOk; ++i) {
        const double ms = OneRound(pManager, sink);
        bOk = ms >= 0;
        best = std::min(best, ms);
        worst = std::max(worst, ms);
        sum += ms;
    }
    pManager->UnregisterEvents(&sink);
    pFactory->ReleaseDeviceManager(pManager);
    pFactory->Release();
    FreeLibrary(hModule);
    if (!bOk) return false;
    const double settle = CDeviceUpdateThread::kSettleDelayMs;
    std::printf("plug to client sink, %d rounds (settle time %.0f ms):\n", nRounds, settle);
    std::printf("  mean %.1f ms, best %.1f ms, worst %.1f ms\n", sum / nRounds, best, worst);
    std::printf("  overhead beyond the settle time: mean %.2f ms, best %.2f ms, worst %.2f ms\n",
                sum / nRounds - settle, best - settle, worst - settle);
    return true;
}

}  // namespace devhub_bench
