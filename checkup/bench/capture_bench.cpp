// The recording path measured: fifteen seconds from the simulated
// speakerphone's microphone, whose every sample tells its frame number, into
// a WAVE file, as the speakerphone test records them. Prints the frames lost
// or repeated on the way (the goal is none) and the CPU time per second of
// audio, in real time and with the clock faster than real time (the same
// packets, compressed). With --load it keeps every core busy itself (one
// spinning thread per core, at normal priority) while it records, as a build
// beside it would; it also says what scheduling the capture thread gets.
//
//     checkup_capture_bench [--load] [--table] [speed ...]      default: 1 20 100
// --table adds one "key=value" line per figure for scripts, named by the
// speed and, under --load, "_load".
#include <dirent.h>
#include <pthread.h>
#include <time.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "checkup/audio_endpoint_lookup.h"
#include "checkup/wasapi_capture.h"
#include "platform/avrt/avrt.h"
#include "platform/com/com_runtime.h"
#include "sim/audio/audio_source.h"
#include "sim/machine/machine.h"
#include "sim/machine/scenario_parser.h"
#include "testing/message_pump.h"
#include "testing/scratch_folder.h"

namespace {

constexpr size_t kHeaderBytes = 46 + 22;

double ProcessCpuSeconds() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time of the simulated machine's audio thread (the device, not the
// recording path), from /proc.
double DeviceThreadCpuSeconds() {
    DIR* tasks = opendir("/proc/self/task");
    double seconds = 0;
    while (dirent* task = tasks ? readdir(tasks) : nullptr) {
        const std::string dir = std::string("/proc/self/task/") + task->d_name;
        std::string name;
        std::getline(std::ifstream(dir + "/comm"), name);
        if (name != "sim-audio") continue;
        unsigned long long on_cpu_ns = 0;
        std::ifstream(dir + "/schedstat") >> on_cpu_ns;
        seconds = double(on_cpu_ns) / 1e9;
    }
    if (tasks) closedir(tasks);
    return seconds;
}

struct Figures {
    bool ok = false;
    double real_seconds = 0, audio_seconds = 0;
    double process_cpu = 0, device_cpu = 0;
    unsigned long long lost = 0, repeated = 0;
    double first_gap_seconds = -1;  // where the first lost or repeated frame is
    double witness_late_ms = 0;     // the witness's worst wake-up, see below
    double witness_late_at = 0;     // and when, since the recording started
};

// Lost: frames skipped between neighbours; repeated: frames that did not move on.
void CountGaps(const std::vector<char>& file, Figures* figures) {
    const auto* samples = reinterpret_cast<const float*>(file.data() + kHeaderBytes);
    const size_t frames = (file.size() - kHeaderBytes) / 8;
    figures->audio_seconds = double(frames) / 48000;
    for (size_t f = 1; f < frames; ++f) {
        const long long step = (long long)(sim::FrameCounterValue(samples[2 * f])) -
                               (long long)(sim::FrameCounterValue(samples[2 * (f - 1)]));
        const long long wrapped = step < -(1ll << 22) ? step + (1ll << 23) : step;
        if (wrapped == 1) continue;
        if (figures->first_gap_seconds < 0) figures->first_gap_seconds = double(f) / 48000;
        if (wrapped <= 0) ++figures->repeated;
        else figures->lost += (unsigned long long)(wrapped - 1);
    }
}

// The recording's outcome, once its message has arrived.
std::optional<WPARAM> g_outcome;

LRESULT OutcomeWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CAPTURE_COMPLETE) g_outcome = wParam;
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

// A message-only window for the recording's completion message.
HWND MakeWindow() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &OutcomeWindowProc;
    wc.lpszClassName = u"CaptureBench";
    RegisterClassW(&wc);
    return CreateWindowExW(0, u"CaptureBench", u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

// A thread outside the recording path with the capture thread's scheduling
// that wakes every 5 ms and notes how late it woke at worst: when a
// recording loses audio at the moment the whole machine stalled (the
// witness woke late too), the program could not have helped it.
class SchedulingWitness {
public:
    SchedulingWitness()
        : m_thread([this] {
              DWORD index = 0;
              const HANDLE task = AvSetMmThreadCharacteristicsW(u"Audio", &index);
              const auto period = std::chrono::milliseconds(5);
              while (!m_stop.load()) {
                  const auto due = std::chrono::steady_clock::now() + period;
                  std::this_thread::sleep_until(due);
                  const double late = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - due).count();
                  if (late > m_worst_ms.load()) {
                      m_worst_ms = late;
                      m_worst_at = std::chrono::duration<double>(due - m_start).count();
                  }
              }
              if (task) AvRevertMmThreadCharacteristics(task);
          }) {}
    ~SchedulingWitness() {
        m_stop = true;
        m_thread.join();
    }
    SchedulingWitness(const SchedulingWitness&) = delete;
    SchedulingWitness& operator=(const SchedulingWitness&) = delete;
    double worst_ms() const { return m_worst_ms.load(); }
    // When that was, in seconds since the witness started.
    double worst_at() const { return m_worst_at.load(); }

private:
    const std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
    std::atomic<bool> m_stop{false};
    std::atomic<double> m_worst_ms{0};
    std::atomic<double> m_worst_at{0};
    std::thread m_thread;  // last: starts once the members above exist
};

// One spinning thread per core for as long as it lives.
class BusyCores {
public:
    BusyCores() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 0; i < cores; ++i)
            m_threads.emplace_back([this] {
                while (!m_stop.load(std::memory_order_relaxed)) m_spins.fetch_add(1, std::memory_order_relaxed);
            });
    }
    ~BusyCores() {
        m_stop = true;
        for (std::thread& thread : m_threads) thread.join();
    }
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;
    size_t count() const { return m_threads.size(); }
    // CPU time the spinning threads used so far, which the figures leave out.
    double CpuSeconds() {
        double seconds = 0;
        for (std::thread& thread : m_threads) {
            clockid_t clock{};
            timespec used{};
            if (pthread_getcpuclockid(thread.native_handle(), &clock) == 0 &&
                clock_gettime(clock, &used) == 0)
                seconds += double(used.tv_sec) + double(used.tv_nsec) / 1e9;
        }
        return seconds;
    }

private:
    std::atomic<bool> m_stop{false};
    std::atomic<unsigned long long> m_spins{0};
    std::vector<std::thread> m_threads;
};

// The spinning threads of busy, if any, are left out of the process's CPU time.
Figures Measure(double speed, const std::string& folder, BusyCores* busy) {
    Figures figures;
    sim::machine().audio().SetSpeed(speed);
    IMMDevice* endpoint = nullptr;
    if (!FindCaptureEndpoint(0x0B22, &endpoint)) return figures;
    auto* capture = new CWASAPICapture(endpoint);
    endpoint->Release();
    const std::u16string path = to_wide(folder + "/bench.wav");
    const HWND window = MakeWindow();
    const double busy_before = busy ? busy->CpuSeconds() : 0;
    const double cpu_before = ProcessCpuSeconds(), device_before = DeviceThreadCpuSeconds();
    std::optional<SchedulingWitness> witness(std::in_place);
    const auto start = std::chrono::steady_clock::now();
    g_outcome.reset();
    if (capture->Initialize() && capture->Start(path, window))
        devhub_test::PumpMessagesUntil([] { return g_outcome.has_value(); }, 120000);
    figures.real_seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    figures.witness_late_ms = witness->worst_ms();
    figures.witness_late_at = witness->worst_at();
    witness.reset();
    figures.process_cpu = ProcessCpuSeconds() - cpu_before - (busy ? busy->CpuSeconds() - busy_before : 0);
    figures.device_cpu = DeviceThreadCpuSeconds() - device_before;
    capture->Stop();
    capture->Release();
    DestroyWindow(window);
    std::ifstream in(to_utf8(path), std::ios::binary);
    const std::vector<char> file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    figures.ok = g_outcome == kCaptureDone && file.size() > kHeaderBytes;
    if (figures.ok) CountGaps(file, &figures);
    return figures;
}

// What the multimedia scheduler gives a thread of task "Audio" here: the
// capture thread registers the same way.
std::string AudioTaskScheduling() {
    std::string text;
    std::thread probe([&text] {
        DWORD index = 0;
        const HANDLE task = AvSetMmThreadCharacteristicsW(u"Audio", &index);
        text = task ? AvDescribeMmThreadScheduling(task) : "no registration";
        if (task) AvRevertMmThreadCharacteristics(task);
    });
    probe.join();
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> speeds;
    bool load = false, table = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--load") == 0) {
            load = true;
            continue;
        }
        if (std::strcmp(argv[i], "--table") == 0) {
            table = true;
            continue;
        }
        char* end = nullptr;
        const double speed = std::strtod(argv[i], &end);
        if (end == argv[i] || *end || !(speed > 0)) {
            std::fprintf(stderr, "usage: checkup_capture_bench [--load] [--table] [speed ...]\n");
            return 2;
        }
        speeds.push_back(speed);
    }
    if (speeds.empty()) speeds = {1, 20, 100};
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    sim::Scenario scenario;
    std::string error;
    if (!sim::ParseScenario("device mx7700-speakerphone\n", "bench", &scenario, &error)) return 1;
    sim::machine().LoadScenario(scenario);
    sim::machine().audio().SetCaptureSource(sim::machine().State("speakerphone"), sim::MakeFrameCounter());
    ScratchFolder folder;
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("recording path: 15 s of 48 kHz stereo float from the simulated speakerphone (10 ms packets)\n");
    std::printf("capture thread (task \"Audio\"): %s\n", AudioTaskScheduling().c_str());
    std::optional<BusyCores> busy;
    if (load) busy.emplace();
    std::printf("load: %s\n", busy ? (std::to_string(busy->count()) + " busy threads, one per core").c_str()
                                    : "none of the benchmark's own");
    std::printf("%8s %9s %9s %9s %13s %18s %18s %18s\n", "speed", "real s", "lost", "repeated", "witness ms",
                "process CPU ms/s",
                "device CPU ms/s", "capture CPU ms/s");
    bool all_ok = true;
    for (double speed : speeds) {
        const Figures f = Measure(speed, folder.path(), busy ? &*busy : nullptr);
        if (!f.ok) {
            std::printf("%7gx  the recording failed\n", speed);
            all_ok = false;
            continue;
        }
        const double per_audio_second = 1000.0 / f.audio_seconds;
        std::printf("%7gx %9.2f %9llu %9llu %13.1f %18.2f %18.2f %18.2f", speed, f.real_seconds, f.lost, f.repeated,
                    f.witness_late_ms,
                    f.process_cpu * per_audio_second, f.device_cpu * per_audio_second,
                    (f.process_cpu - f.device_cpu) * per_audio_second);
        if (f.first_gap_seconds >= 0)
            std::printf("   lost %llu frames, first gap at %.3f s (the witness's worst at %.3f s)", f.lost,
                        f.first_gap_seconds, f.witness_late_at);
        std::printf("\n");
        if (table) {
            const std::string key = std::to_string(int(speed)) + (load ? "_load" : "");
            std::printf("capture_lost.%s=%llu\ncapture_repeated.%s=%llu\ncapture_cpu_ms_per_audio_s.%s=%.2f\n"
                        "capture_path_cpu_ms_per_audio_s.%s=%.2f\ncapture_witness_ms.%s=%.1f\n",
                        key.c_str(), f.lost, key.c_str(), f.repeated, key.c_str(), f.process_cpu * per_audio_second,
                        key.c_str(), (f.process_cpu - f.device_cpu) * per_audio_second, key.c_str(), f.witness_late_ms);
        }
    }
    std::printf("(process CPU: without the benchmark's own busy threads under --load.\n"
                " capture CPU: the process without the simulated device's thread: the product's capture thread,\n"
                " the platform's audio client and the file write. witness ms: how late, at worst, a thread outside\n"
                " the recording path with the capture thread's scheduling woke from its 5 ms sleeps: the machine's\n"
                " own stalls. One longer than the 20 ms buffer that also holds up the capture thread loses audio\n"
                " whatever the program does; a gap at the moment of the witness's worst wake-up is one.)\n");
    CoUninitialize();
    return all_ok ? 0 : 1;
}
