// Full enumeration plus device list image for growing simulated machines,
// against a plain copy of the image's bytes. The time per device should stay
// flat as the machine grows.
//
//     devhub_discovery_bench [--table]
// --table adds one "key=value" line per figure for scripts.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <fstream>
#include <string>
#include <vector>

#include "devhub/discovery/device_list_image.h"
#include "devhub/discovery/rk_service_helper.h"
#include "sim/sim.h"

namespace {

using Clock = std::chrono::steady_clock;

// Stands in for the core device manager.
class IgnoringCore : public IRKSericeHelperCallback {
public:
    // Each hook only returns S_OK, so the helper's notifications go nowhere and cost the
    // measurement nothing beyond the call itself.
    HRESULT Reserved0() override { return S_OK; }
    HRESULT Reserved1() override { return S_OK; }
    HRESULT OnSharedMemoryChanged(void*, BOOL) override { return S_OK; }
};

// A machine of n webcams: one capture interface each.
bool LoadMachineOf(int n) {
    // mkstemps replaces the six X's placed just before a suffix of the given length, and
    // ".scenario" is nine characters, hence the 9 below; the file is created with a unique name.
    char path[] = "/tmp/devhub-bench-XXXXXX.scenario";
    const int fd = mkstemps(path, 9);
    if (fd < 0) return false;
    // Only the unique name is wanted; the descriptor is closed and the file is rewritten by path
    // through the stream.
    close(fd);
    {
        std::ofstream file(path);
        for (int i = 0; i < n; ++i) file << "device webcam name=cam" << i << "\n";
        // The comma expression deletes the temporary file before returning false when the lines
        // could not be written.
        if (!file.flush()) return std::remove(path), false;
    }
    std::string error;
    const bool loaded = sim::LoadScenario(path, &error);
    // The scenario file is deleted whether loading succeeded or not, and the error text is
    // dropped.
    std::remove(path);
    return loaded;
}

// Median microseconds of fn over enough repetitions for about a second.
template <typename Fn>
double MedianMicroseconds(Fn&& fn) {
    std::vector<double> samples;
    const auto until = Clock::now() + std::chrono::seconds(1);
    // At least five samples are taken even if one call lasts longer than the second; after that,
    // sampling stops at the deadline or at 100000 samples, whichever comes first.
    while (samples.size() < 5 || (Clock::now() < until && samples.size() < 100000)) {
        const auto start = Clock::now();
        fn();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    // For an even count this takes the upper middle sample: with 6 samples it reads index 3, the
    // fourth smallest.
    return samples[samples.size() / 2];
}

struct Figures {
    double enumerationUs = 0;
    double copyUs = 0;
    size_t imageBytes = 0;
};

bool Measure(int nDevices, Figures* pFigures) {
    if (!LoadMachineOf(nDevices)) return false;
    IgnoringCore core;
    auto* helper = new CRKServiceHelper;
    if (FAILED(helper->Initialize(&core, FALSE))) {
        helper->Release();
        return false;
    }
    // Each sample is a full enumeration (-1 has nonzero low 16 bits) plus the image rebuild that
    // OnDeviceListChanged(FALSE) triggers, which is the figure compared against the plain copy.
    pFigures->enumerationUs = MedianMicroseconds([&] {
        helper->Explorer().Refresh(-1);
        helper->OnDeviceListChanged(FALSE);
    });
    void* pImage = nullptr;
    helper->GetSharedMemory(&pImage);
    bool bOk = pImage != nullptr;
    if (bOk) {
        DeviceListImageHeader header{};
        std::memcpy(&header, pImage, sizeof(header));
        // The image length is the fixed offset of the records plus the record byte count from the
        // header, which is copied out of the image before it is read.
        pFigures->imageBytes = kDeviceListImageRecordsOffset + static_cast<size_t>(header.lRecordsByteSize);
        std::vector<BYTE> source(static_cast<const BYTE*>(pImage), static_cast<const BYTE*>(pImage) + pFigures->imageBytes);
        std::vector<BYTE> target(source.size());
        pFigures->copyUs = MedianMicroseconds([&] {
            std::memcpy(target.data(), source.data(), source.size());
            // The empty asm with a memory clobber stops the compiler from dropping a copy whose
            // target is never read.
            asm volatile("" : : "r"(target.data()) : "memory");
        });
        // The image is released only after its bytes have been copied into source.
        helper->ReleaseSharedMemory(pImage);
    }
    helper->Uninitialize();
    helper->Release();
    return bOk;
}

}  // namespace

int main(int argc, char** argv) {
    // Only a single argument equal to "--table" is accepted; any other argument prints the usage
    // and exits with 2.
    const bool bTable = argc == 2 && std::strcmp(argv[1], "--table") == 0;
    if (argc > 1 && !bTable) {
        std::fprintf(stderr, "usage: devhub_discovery_bench [--table]\n");
        return 2;
    }
    std::printf("full enumeration plus device list image, median:\n");
    std::printf("%9s %14s %16s %14s %16s %9s\n", "devices", "image bytes", "enumeration us", "us per device",
                "plain copy us", "ratio");
    bool bAllOk = true;
    for (const int nDevices : {10, 100, 1000}) {
        Figures f;
        if (!Measure(nDevices, &f)) {
            std::printf("%9d  the enumeration failed\n", nDevices);
            bAllOk = false;
            continue;
        }
        // A copy time measured as zero gives a ratio of 0 instead of a division by zero.
        const double ratio = f.copyUs > 0 ? f.enumerationUs / f.copyUs : 0;
        std::printf("%9d %14zu %16.1f %14.2f %16.3f %8.0fx\n", nDevices, f.imageBytes, f.enumerationUs,
                    f.enumerationUs / nDevices, f.copyUs, ratio);
        if (bTable)
            std::printf("enumeration_us_per_device.%d=%.2f\nenumeration_copy_us_per_device.%d=%.5f\n"
                        "enumeration_ratio.%d=%.0f\n",
                        nDevices, f.enumerationUs / nDevices, nDevices, f.copyUs / nDevices, nDevices, ratio);
    }
    // Exit status 1 when any machine size failed to enumerate, though the other sizes are still
    // printed.
    return bAllOk ? 0 : 1;
}
