// The wave recorder measured: capture from the simulated speakerphone's
// microphone for a stretch of audio, counting the blocks delivered to an
// attached renderer. Prints blocks per second of audio (the goal is 50),
// blocks lost (the blocks the device's pace promised between the first and
// the last delivered block, less those delivered; the goal is none), and the
// CPU time per block and the share of a core, without the simulated device's
// own thread.
//
//     devhub_recorder_bench [--table] [speed ...]      default: 1 10 40
// --table adds one "key=value" line per figure for scripts, named by the speed.
#include <dirent.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "devhub/audio/microphone_device.h"
#include "devhub/audio/wave_device_enumeration.h"
#include "platform/com/com_runtime.h"
#include "sim/machine/machine.h"
#include "sim/machine/scenario_parser.h"

namespace {

using Clock = std::chrono::steady_clock;

// Adds the user and system time of every thread in the process; the simulated device's share is
// taken off later with DeviceThreadCpuSeconds.
double ProcessCpuSeconds() {
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// CPU time of the simulated machine's audio thread (the device, not the
// recorder), from /proc.
double DeviceThreadCpuSeconds() {
    DIR* tasks = opendir("/proc/self/task");
    double seconds = 0;
    // When /proc/self/task cannot be opened the loop never runs and the result is 0, so the whole
    // process's CPU time is counted.
    while (dirent* task = tasks ? readdir(tasks) : nullptr) {
        const std::string dir = std::string("/proc/self/task/") + task->d_name;
        std::string name;
        std::getline(std::ifstream(dir + "/comm"), name);
        // The comm file holds the thread's name without its newline, which getline drops.
        if (name != "sim-audio") continue;
        unsigned long long on_cpu_ns = 0;
        // The first field of schedstat is the thread's time on a CPU in nanoseconds; several
        // threads of that name are summed.
        std::ifstream(dir + "/schedstat") >> on_cpu_ns;
        seconds += double(on_cpu_ns) / 1e9;
    }
    if (tasks) closedir(tasks);
    return seconds;
}

// Counts the blocks a recorder delivers and when the first and last came.
class BlockCounter final : public IAudioMediaStreamRenderer {
public:
    // The counter lives on Measure's stack, so reference counting does nothing and the recorder's
    // releases never free it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    LONG SetEventSink(IAudioMediaStreamEvent*, LONG) override { return 0; }
    LONG GetEventSink(IAudioMediaStreamEvent**) override { return 0; }
    LONG Reserved(LONG) override { return 0; }
    // Called on the recorder's worker while the recorder holds its own lock, so m_mutex is taken
    // inside it, as the stream's lock order requires.
    LONG RenderSample(const AudioSample* pSample) override {
        const SampleFormatFields fields = FieldsOf(SampleFormatOf(pSample));
        std::lock_guard lock(m_mutex);
        if (m_blocks == 0) m_first = Clock::now();
        m_last = Clock::now();
        // Counts breaks in the numbering, not the blocks missing: sequences 4, 5, 8 give one gap.
        // A wrap from 0xFFFFFFFF to 0 is no gap, since the DWORD sum wraps too.
        if (m_blocks > 0 && fields.dwSequence != m_lastSequence + 1) ++m_gaps;
        m_lastSequence = fields.dwSequence;
        ++m_blocks;
        return 0;
    }
    LONG AttachSource(IAudioMediaStreamSource*) override { return 0; }
    LONG DetachSource(IAudioMediaStreamSource*) override { return 0; }
    LONG GetDeviceInfo(AudioDeviceInfo*) override { return 0; }
    LONG GetCapabilities(LONG*) override { return 0; }
    LONG GetRange(LONG, LONG*, LONG*, LONG*, LONG*) override { return 0; }
    LONG GetValue(LONG, LONG*) override { return 0; }
    LONG SetValue(LONG, LONG) override { return 0; }

    unsigned long Blocks() {
        std::lock_guard lock(m_mutex);
        return m_blocks;
    }
    // Seconds between the first and the last block.
    double Span() {
        std::lock_guard lock(m_mutex);
        return std::chrono::duration<double>(m_last - m_first).count();
    }
    unsigned long Gaps() {
        std::lock_guard lock(m_mutex);
        return m_gaps;
    }

private:
    std::mutex m_mutex;
    unsigned long m_blocks = 0;
    unsigned long m_gaps = 0;
    DWORD m_lastSequence = 0;
    Clock::time_point m_first, m_last;
};

// ok is set only when Connect succeeded; the counts stay 0 otherwise.
struct Figures {
    bool ok = false;
    unsigned long blocks = 0, lost = 0, gaps = 0;
    double audio_seconds = 0, real_seconds = 0, cpu = 0;
};

// Takes the first input device whose name holds the searched text; pInfo is filled by the search
// and holds the match on true.
bool SpeakerphoneMicrophone(AudioDeviceInfo* pInfo) {
    for (LONG i = 0; i < GetWaveDeviceCount(WaveFlow::kInput); ++i)
        if (SUCCEEDED(GetWaveDeviceByIndex(WaveFlow::kInput, i, pInfo)) &&
            std::u16string(pInfo->szName).find(u"Auditron") != std::u16string::npos)
            return true;
    return false;
}

// Records about audio_seconds of audio at the given clock speed.
Figures Measure(double speed, double audio_seconds) {
    Figures figures;
    // Audio seconds per real second: at 10, one second of waiting carries about 10 seconds of
    // audio.
    sim::machine().audio().SetSpeed(speed);
    AudioDeviceInfo info{};
    CMicrophoneDevice* pRecorder = CMicrophoneDevice::Create();
    if (pRecorder == nullptr || !SpeakerphoneMicrophone(&info)) return figures;
    BlockCounter counter;
    // Only makes the counter receive blocks; its AddRef and AttachSource do nothing.
    pRecorder->AddRenderer(&counter);
    const double cpu_before = ProcessCpuSeconds(), device_before = DeviceThreadCpuSeconds();
    const auto start = Clock::now();
    if (pRecorder->Connect(&info, 2, TRUE) == S_OK) {
        figures.ok = true;
        // Waits for 50 blocks per audio second or a deadline of three times the expected real time
        // plus 5 s, polling every 5 ms: at speed 10 with 20 s of audio, 1000 blocks or 11 s.
        while (counter.Blocks() < static_cast<unsigned long>(audio_seconds * 50) &&
               Clock::now() - start < std::chrono::duration<double>(3 * audio_seconds / speed + 5))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    figures.real_seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Removed before the CPU reading and released after it, so the worker's shutdown is not
    // counted.
    pRecorder->RemoveRenderer(&counter);
    figures.cpu = (ProcessCpuSeconds() - cpu_before) - (DeviceThreadCpuSeconds() - device_before);
    pRecorder->Release();
    figures.blocks = counter.Blocks();
    figures.gaps = counter.Gaps();
    // The span covers one block interval fewer than the blocks, so one block's 20 ms is added: 250
    // blocks at speed 1 over 4.98 s give 5.00 s.
    figures.audio_seconds = counter.Span() * speed + 0.02;
    // For 4.98 s at speed 1, lround(249.0) + 1 = 250 blocks promised; with 245 delivered, 5 are
    // lost. The comparison keeps the unsigned difference from wrapping when more came than
    // promised.
    const auto promised = static_cast<unsigned long>(std::lround(counter.Span() * speed * 50)) + 1;
    figures.lost = promised > figures.blocks ? promised - figures.blocks : 0;
    return figures;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> speeds;
    bool table = false;
    for (int i = 1; i < argc; ++i) {
        // Every other argument is read as a speed; text atof cannot read becomes 0 and is skipped
        // below.
        if (std::strcmp(argv[i], "--table") == 0) table = true;
        else speeds.push_back(std::atof(argv[i]));
    }
    if (speeds.empty()) speeds = {1, 10, 40};
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    sim::Scenario scenario;
    std::string error;
    // A scenario of one simulated speakerphone; the machine must have it loaded before any wave
    // device is enumerated.
    if (!sim::ParseScenario("device mx7700-speakerphone\n", "bench", &scenario, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    sim::machine().LoadScenario(scenario);
    // Line buffering shows each row as soon as it is measured, also when the output is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::printf("wave recorder: 16 kHz mono 16-bit blocks of 20 ms from the simulated speakerphone\n");
    std::printf("%8s %9s %9s %12s %9s %14s %14s\n", "speed", "audio s", "blocks", "blocks/s", "lost",
                "CPU us/block", "share of core");
    bool all_ok = true;
    for (double speed : speeds) {
        if (!(speed > 0)) continue;
        // Slow speeds record 5 s of audio, faster ones 20 s, so each run stays short in real time.
        const Figures f = Measure(speed, speed < 5 ? 5.0 : 20.0);
        // A failed run still lets the other speeds run but makes the exit code 1.
        if (!f.ok || f.blocks == 0) {
            std::printf("%7gx  the recorder did not capture\n", speed);
            all_ok = false;
            continue;
        }
        // The lost column adds the promised-but-missing blocks and the breaks in numbering. For
        // 0.05 s of CPU over 250 blocks and 5.1 s of real time: 200 us per block and 0.98% of a
        // core.
        std::printf("%7gx %9.2f %9lu %12.2f %9lu %14.1f %13.2f%%\n", speed, f.audio_seconds, f.blocks,
                    double(f.blocks) / f.audio_seconds, f.lost + f.gaps, f.cpu / double(f.blocks) * 1e6,
                    f.cpu / f.real_seconds * 100);
        // Keys use the speed truncated to an integer, so 2.5 and 2 print under the same key.
        if (table)
            std::printf("recorder_blocks_per_second.%d=%.2f\nrecorder_lost.%d=%lu\nrecorder_cpu_ms_per_audio_s.%d=%.2f\n",
                        int(speed), double(f.blocks) / f.audio_seconds, int(speed), f.lost + f.gaps, int(speed),
                        f.cpu * 1000 / f.audio_seconds);
    }
    std::printf("(CPU: the process without the simulated device's thread: the recorder's worker, its window\n"
                " messages, the platform's wave input and the level computed on every tenth block.)\n");
    // Puts the simulated clock back to real time before COM is shut down.
    sim::machine().audio().SetSpeed(1.0);
    CoUninitialize();
    return all_ok ? 0 : 1;
}
