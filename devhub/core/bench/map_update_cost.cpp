// The device map's cost of taking a device list image, against the cost of
// merely copying the image's bytes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "devhub/core/bench/bench_figures.h"
#include "devhub/core/device_info_map.h"
#include "devhub/core/tests/support/device_images.h"

namespace devhub_bench {

namespace {

using Clock = std::chrono::steady_clock;

// Counts arrivals and removals so that the map's reports are delivered but print nothing; the
// other events answer 0.
class SilentCallback : public IDeviceInfoMapCallback {
public:
    LONG OnDeviceArrival(LONG, LONG) override { return ++m_nEvents; }
    LONG OnDeviceRemoval(LONG, LONG) override { return ++m_nEvents; }
    LONG OnDevicePnPEvent(LONG, LONG, LONG) override { return 0; }
    LONG OnDeviceListReset() override { return 0; }
    LONG ReleaseSharedMemory() override { return 0; }
    LONG m_nEvents = 0;
};

// Passes each repetition its index and returns the element at size / 2 of the sorted times, which
// for 200 samples is index 100, the upper median. Needs at least one repetition.
template <typename Fn>
double MedianMicroseconds(int nRepetitions, Fn&& fn) {
    std::vector<double> samples;
    for (int i = 0; i < nRepetitions; ++i) {
        const auto start = Clock::now();
        fn(i);
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

}  // namespace

bool MeasureMapUpdateCost(int nDevices, int nRepetitions, bool bTable) {
    const std::vector<BYTE> image = devhub_test::MakeLargeImage(nDevices);
    // The same list with its last device replaced by a new one.
    std::vector<BYTE> changed = image;
    RKDeviceInfoRecord last{};
    // The last record is taken to end the image, so it starts one record size before the end.
    const size_t lastOffset = changed.size() - sizeof(last);
    std::memcpy(&last, changed.data() + lastOffset, sizeof(last));
    last.lDeviceId = nDevices + 1;
    std::memcpy(changed.data() + lastOffset, &last, sizeof(last));

    SilentCallback callback;
    CDeviceInfoMap map;
    // The first CopySharedMemory, without reports, fills the map, so the timed calls below go
    // through the merge of a known list rather than the first build.
    if (FAILED(map.Initialize(&callback, 7)) || FAILED(map.CopySharedMemory(image.data(), FALSE))) return false;
    std::vector<BYTE> target(image.size());
    const double copyUs = MedianMicroseconds(nRepetitions, [&](int) {
        std::memcpy(target.data(), image.data(), image.size());
        // The empty asm with a memory clobber keeps the compiler from dropping the copy, whose
        // target is otherwise never read.
        asm volatile("" : : "r"(target.data()) : "memory");
    });
    // Every device is found again, so the merge removes and adds nothing.
    const double sameUs = MedianMicroseconds(nRepetitions, [&](int) { map.CopySharedMemory(image.data(), TRUE); });
    // Even repetitions load the changed list and odd ones the original, so each call removes one
    // device and adds another.
    const double changedUs = MedianMicroseconds(nRepetitions, [&](int i) {
        map.CopySharedMemory((i % 2 == 0 ? changed : image).data(), TRUE);
    });
    map.Uninitialize();
    std::printf("device map update, %d devices (%zu image bytes), median of %d:\n", nDevices, image.size(),
                nRepetitions);
    std::printf("  plain copy of the image bytes   %9.1f us\n", copyUs);
    std::printf("  map update, same list           %9.1f us   ratio %.1fx\n", sameUs, sameUs / copyUs);
    std::printf("  map update, one device swapped  %9.1f us   ratio %.1fx\n", changedUs, changedUs / copyUs);
    // The per-device figures divide by nDevices: for example 50 us for 100 devices prints 0.5000.
    if (bTable)
        std::printf("map_update_us_per_device.%d=%.4f\nmap_swap_us_per_device.%d=%.4f\n"
                    "map_copy_us_per_device.%d=%.5f\nmap_update_ratio.%d=%.1f\nmap_swap_ratio.%d=%.1f\n",
                    nDevices, sameUs / nDevices, nDevices, changedUs / nDevices, nDevices, copyUs / nDevices, nDevices,
                    sameUs / copyUs, nDevices, changedUs / copyUs);
    // The timed CopySharedMemory results are not checked; only a failed setup returns false.
    return true;
}

}  // namespace devhub_bench
