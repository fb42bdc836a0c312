// Sends the simulated drivers kernel-streaming requests built from arbitrary
// bytes: property, event enable and event disable requests of any size, to
// every capture, render, video and audio interface of the maker's and other
// makers' devices. A driver answers each with a result and a byte count that
// fits the buffers, and never reads or writes past them.
// Input: device, request kind, set (one the drivers know, or the input's
// own), output size (2 bytes), input size, then the input bytes; whatever
// follows fills the output buffer (a SET request's value).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/ks/ks.h"
#include "platform/ks/ks_video.h"
#include "platform/setupapi/setupapi.h"
#include "platform/sync/synch.h"
#include "sim/drivers/extension_units.h"
#include "sim/drivers/maker_driver_sets.h"
#include "sim/drivers/maker_probe_set.h"
#include "sim/machine/machine.h"
#include "sim/machine/scenario_parser.h"

namespace {

constexpr DWORD kMaxOutputBytes = 4096;

const GUID kKnownSets[] = {sim::kMakerProbeSet, sim::kCameraEventSet, sim::kMakerDriverSet, sim::kDeviceUsageSet,
                           sim::kEchoCancellationSet, sim::kNoiseCancellationSet, sim::kImageSet, sim::kLensSet,
                           sim::kPackedSettingSet, sim::kStatusEventSet, sim::kExtensionUnitA, sim::kExtensionUnitB,
                           sim::kExtensionUnitC, sim::kExtensionUnitD, PROPSETID_VIDCAP_CAMERACONTROL,
                           PROPSETID_VIDCAP_VIDEOPROCAMP, PROPSETID_VIDCAP_DROPPEDFRAMES, KSPROPSETID_Topology};
constexpr DWORD kIoctls[] = {IOCTL_KS_PROPERTY, IOCTL_KS_ENABLE_EVENT, IOCTL_KS_DISABLE_EVENT};

std::vector<std::u16string> InterfacePaths(const GUID& category) {
    std::vector<std::u16string> paths;
    HDEVINFO set = SetupDiGetClassDevsW(&category, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) std::abort();
    SP_DEVICE_INTERFACE_DATA interface{sizeof interface};
    for (DWORD index = 0; SetupDiEnumDeviceInterfaces(set, nullptr, &category, index, &interface); ++index) {
        DWORD size = 0;
        SetupDiGetDeviceInterfaceDetailW(set, &interface, nullptr, 0, &size, nullptr);
        std::vector<std::max_align_t> block(size / sizeof(std::max_align_t) + 1);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.data());
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (SetupDiGetDeviceInterfaceDetailW(set, &interface, detail, size, nullptr, nullptr)) {
            paths.push_back(detail->DevicePath);
        }
    }
    SetupDiDestroyDeviceInfoList(set);
    return paths;
}

// The default world's devices, opened once for the whole run.
const std::vector<HANDLE>& Devices() {
    static const std::vector<HANDLE> devices = [] {
        sim::Scenario scenario;
        std::string error;
        if (!sim::ParseScenario("device mx7700-camera\ndevice mx7700-speakerphone\ndevice webcam\n"
                                "device onboard-audio\n",
                                "fuzz", &scenario, &error)) {
            std::abort();
        }
        sim::machine().LoadScenario(scenario);
        std::vector<HANDLE> opened;
        for (const GUID* category : {&KSCATEGORY_CAPTURE, &KSCATEGORY_RENDER, &KSCATEGORY_VIDEO, &KSCATEGORY_AUDIO}) {
            for (const std::u16string& path : InterfacePaths(*category)) {
                HANDLE device = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                                            FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
                if (device != INVALID_HANDLE_VALUE) opened.push_back(device);
            }
        }
        if (opened.empty()) std::abort();
        return opened;
    }();
    return devices;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<HANDLE>& devices = Devices();
    if (size < 6) return 0;
    HANDLE device = devices[data[0] % devices.size()];
    const DWORD ioctl = kIoctls[data[1] % std::size(kIoctls)];
    const std::size_t setChoice = data[2];
    const DWORD cbOutput = std::min<DWORD>(kMaxOutputBytes, DWORD(data[3]) | DWORD(data[4]) << 8);
    const std::size_t cbInput = std::min<std::size_t>(data[5], size - 6);
    std::vector<BYTE> input(data + 6, data + 6 + cbInput);
    if (setChoice < std::size(kKnownSets) && input.size() >= sizeof(GUID)) {
        std::memcpy(input.data(), &kKnownSets[setChoice], sizeof(GUID));
    }
    std::vector<BYTE> output(cbOutput);
    const std::size_t cbRest = size - 6 - cbInput;
    if (cbOutput != 0) std::memcpy(output.data(), data + 6 + cbInput, std::min<std::size_t>(cbRest, cbOutput));

    // An enable request gets a real event to signal, and is disabled again
    // so that the runs do not pile up listeners.
    HANDLE event = nullptr;
    if (ioctl == IOCTL_KS_ENABLE_EVENT && cbOutput >= sizeof(KSEVENTDATA)) {
        event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        KSEVENTDATA eventData{KSEVENTF_EVENT_HANDLE, event, {0, 0}};
        std::memcpy(output.data(), &eventData, sizeof eventData);
    }
    DWORD returned = 0xFFFFFFFF;
    const BOOL ok = DeviceIoControl(device, ioctl, input.empty() ? nullptr : input.data(), DWORD(input.size()),
                                    output.empty() ? nullptr : output.data(), cbOutput, &returned, nullptr);
    // A reply never claims more than the buffer it filled.
    if (ok && returned > cbOutput) std::abort();
    if (event != nullptr) {
        if (ok) {
            DWORD ignored = 0;
            DeviceIoControl(device, IOCTL_KS_DISABLE_EVENT, output.data(), sizeof(KSEVENTDATA), nullptr, 0, &ignored,
                            nullptr);
        }
        CloseHandle(event);
    }
    return 0;
}
