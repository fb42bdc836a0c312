// The camera test's preview path, timed: the simulated camera renders each
// picture, the capture filter's thread hands it to the video component,
// whose preview draws it into a 640 x 360 window. Prints the pictures per
// second that reached the window and the process's CPU time per picture,
// then the rendering of one picture alone.
//
//     lensview_preview_bench [--table] [seconds]      default: 5 seconds
// --table adds one "key=value" line per figure for scripts.
#include <time.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "lensview/lensview.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/gdi/window_pictures.h"
#include "platform/loader/loader.h"
#include "sim/drivers/camera_scene.h"
#include "sim/sim.h"
#include "testing/message_pump.h"

using namespace lensview;

namespace {

// Measures the preview path from outside the component. main joins a single-threaded apartment and
// loads the simulated scenario. PreviewPath loads the component through its exported class-object
// function, opens the first listed camera, attaches a preview over a 640 x 360 window and counts
// the pictures that window receives. CPU time comes from the process clock, so the streaming
// thread's rendering and drawing count along with this thread's work. RenderAlone then times scene
// rendering with no component, thread or window.
double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

// Returns a null pointer when no class factory comes back or CreateInstance fails; their HRESULTs
// are not kept.
template <typename I>
ComPtr<I> Create(DllGetClassObjectFn get, const CLSID& clsid) {
    ComPtr<IClassFactory> factory;
    get(clsid, IID_IClassFactory, factory.PutVoid());
    ComPtr<I> object;
    if (factory) factory->CreateInstance(nullptr, I::kIID, object.PutVoid());
    return object;
}

int PreviewPath(double seconds, bool table) {
    auto get = reinterpret_cast<DllGetClassObjectFn>(GetProcAddress(LoadLibraryW(u"lensview.dll"), "DllGetClassObject"));
    if (get == nullptr) return std::puts("lensview.dll not found"), 1;
    ComPtr<ILensDeviceList> list = Create<ILensDeviceList>(get, CLSID_LensDeviceList);
    BSTR name = nullptr, path = nullptr;
    LONG reserved = 0;
    ComPtr<ILensVideoDevice> device;
    // Only the first listed device is opened; an empty list or a failed open ends the run with
    // exit code 1.
    if (!list || list->GetItem(0, &name, &path, &reserved) != S_OK || list->OpenDevice(path, device.Put()) != S_OK)
        return std::puts("no camera"), 1;
    SysFreeString(name);
    SysFreeString(path);
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = u"PreviewBench";
    RegisterClassW(&wc);
    HWND window = CreateWindowExW(0, u"PreviewBench", u"", 0, 0, 0, 640, 360, nullptr, nullptr, nullptr, nullptr);
    ComPtr<ILensPreview> preview = Create<ILensPreview>(get, CLSID_LensPreview);
    // Initialize must come before Attach, which otherwise answers E_UNEXPECTED.
    preview->Initialize();
    preview->Attach(window, 0, 0, 640, 360, 0, 0, device.Get());
    // The format is stored for Start, which passes it to the capture filter, so it is set first.
    device->SetFormat(640, 360, 30);
    if (device->Start() != S_OK) return std::puts("the camera did not start"), 1;
    // Warm up, then measure whole seconds of pictures.
    devhub_test::PumpMessagesUntil([&] { return platform::gdi::WindowPictureCount(window) >= 5; }, 5000);
    const ULONGLONG first = platform::gdi::WindowPictureCount(window);
    const double cpu_start = CpuSeconds();
    const auto wall_start = std::chrono::steady_clock::now();
    // The predicate is never true, so messages are pumped for the whole interval, which lets
    // events posted to this thread run.
    devhub_test::PumpMessagesUntil([] { return false; }, static_cast<int>(seconds * 1000));
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    const double cpu = CpuSeconds() - cpu_start;
    // The difference leaves out the warm-up pictures; for example 152 pictures in 5.0 s print
    // 30.40 per second.
    const ULONGLONG pictures = platform::gdi::WindowPictureCount(window) - first;
    device->Stop();
    std::printf("preview path, 640 x 360 at 30 requested, %.1f s:\n", wall);
    std::printf("  pictures drawn into the window: %llu (%.2f per second)\n", static_cast<unsigned long long>(pictures), pictures / wall);
    std::printf("  process CPU time: %.2f ms per picture, %.1f%% of one core\n",
                pictures ? cpu * 1000 / pictures : 0.0, cpu / wall * 100);
    if (table)
        std::printf("preview_pictures_per_second=%.2f\npreview_cpu_ms_per_picture=%.3f\n", pictures / wall,
                    pictures ? cpu * 1000 / pictures : 0.0);
    // Releasing the preview before the window is destroyed lets its destructor detach it from the
    // camera first.
    preview.Reset();
    device.Reset();
    list.Reset();
    DestroyWindow(window);
    return 0;
}

// Each picture gets a different view: pan cycles from -20 to 19 and zoom from 100 to 399, so i =
// 45 renders pan -15 and zoom 145 at 1.5 s.
void RenderAlone(int count) {
    std::vector<std::uint32_t> pixels(640 * 360);
    const double cpu_start = CpuSeconds();
    for (int i = 0; i < count; ++i) {
        sim::SceneView view;
        view.pan = i % 40 - 20;
        view.zoom = 100 + i % 300;
        view.frame = static_cast<unsigned long long>(i);
        view.seconds = i / 30.0;
        sim::RenderCameraScene(view, pixels.data(), 640, 360);
    }
    std::printf("rendering alone: %.2f ms per 640 x 360 picture (%d pictures)\n", (CpuSeconds() - cpu_start) * 1000 / count,
                count);
}

}  // namespace

int main(int argc, char** argv) {
    // --table is recognised only as the first argument, with the seconds after it; a non-number
    // reads as 0 through atof and falls back to 5 seconds.
    const bool table = argc > 1 && std::strcmp(argv[1], "--table") == 0;
    const int first = table ? 2 : 1;
    const double seconds = argc > first ? std::atof(argv[first]) : 5.0;
    // A single-threaded apartment lets the camera's events, posted to the thread that opened it,
    // arrive while messages are pumped.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    std::string error;
    if (!sim::LoadScenario("default", &error)) return std::puts(error.c_str()), 1;
    const int result = PreviewPath(seconds > 0 ? seconds : 5.0, table);
    RenderAlone(300);
    CoUninitialize();
    return result;
}
