// A client of the device-manager library's camera object, written against
// the public header alone: it makes the factory, lists the cameras, reads
// and sets one camera's zoom, and waits for the camera to report the change.
//
//   devhub_camera_example [zoom]     (zoom 100 to 400, default 250)
//
// Exit code 0 when the change was reported, 1 otherwise.
#include <devhub.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "message_loop.h"

namespace {

// Camera control property 3 is the zoom; event type 9 reports changes of
// the camera-control property with the id it was enabled with.
constexpr OrvLong kCameraControl = 3;
constexpr OrvLong kZoom = 3;
constexpr OrvLong kChangeEvents = 9;
constexpr int kEventWaitMs = 5000;

std::string Narrow(const OrvWChar* text, OrvULong words) {
    std::string narrow;
    for (OrvULong i = 0; i < words && text[i] != 0; ++i) narrow += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
    return narrow;
}

// Hears the camera object's events; counts the zoom changes.
class ZoomSink final : public IVideoDeviceManagerCallback {
public:
    OrvResult OnDevicePropertyEvent(OrvLong lDeviceId, OrvLong lEventType, OrvLong lEventId, OrvLong) override {
        std::printf("event: camera %ld, type %ld, id %ld\n", static_cast<long>(lDeviceId), static_cast<long>(lEventType),
                    static_cast<long>(lEventId));
        if (lEventType == kChangeEvents && lEventId == kZoom) ++changes;
        return 0;
    }
    OrvResult OnDeviceArrival(OrvLong) override { return 0; }
    OrvResult OnDeviceRemoval(OrvLong lDeviceId) override {
        std::printf("camera %ld removed\n", static_cast<long>(lDeviceId));
        return 0;
    }
    OrvResult OnDeviceListReset() override { return 0; }

    int changes = 0;
};

int Run(IOrvVideoDevice* camera, OrvLong lZoom) {
    ZoomSink sink;
    // A sink first: the camera object answers nothing before.
    if (camera->RegisterCallback(&sink) != 0) {
        std::fprintf(stderr, "cannot register with the camera object\n");
        return 1;
    }
    OrvLong lCount = 0;
    if (camera->GetDeviceCount(&lCount) != 0 || lCount == 0) {
        std::printf("cameras: 0\n");
        camera->UnregisterCallback(&sink);
        return 1;
    }
    std::printf("cameras: %ld\n", static_cast<long>(lCount));
    OrvLong lFirst = 0;
    for (OrvLong i = 0; i < lCount; ++i) {
        OrvLong lId = 0;
        OrvWChar szName[128] = {};
        OrvULong ulWords = 128;
        OrvULong ulVid = 0, ulPid = 0, ulRev = 0;
        if (camera->GetDeviceByIndex(i, &lId) != 0) continue;
        camera->GetDeviceFriendlyName(lId, szName, &ulWords);
        camera->GetDeviceVidPidRev(lId, &ulVid, &ulPid, &ulRev);
        std::printf("camera %ld: \"%s\" %04lX:%04lX\n", static_cast<long>(lId), Narrow(szName, ulWords).c_str(),
                    static_cast<unsigned long>(ulVid), static_cast<unsigned long>(ulPid));
        if (lFirst == 0) lFirst = lId;
    }
    OrvLong lBefore = 0;
    if (camera->GetDeviceLONGProperty(lFirst, kCameraControl, kZoom, &lBefore) != 0) {
        std::fprintf(stderr, "camera %ld has no zoom\n", static_cast<long>(lFirst));
        camera->UnregisterCallback(&sink);
        return 1;
    }
    std::printf("zoom: %ld\n", static_cast<long>(lBefore));
    CKsEventListener* pListener = nullptr;
    const bool bEvents = camera->EnableDevicePropertyEvents(lFirst, kChangeEvents, kZoom, &pListener) == 0;
    int result = 1;
    OrvLong lAfter = 0;
    if (camera->SetDeviceLONGProperty(lFirst, kCameraControl, kZoom, lZoom) == 0 &&
        camera->GetDeviceLONGProperty(lFirst, kCameraControl, kZoom, &lAfter) == 0) {
        std::printf("zoom set to %ld: %ld\n", static_cast<long>(lZoom), static_cast<long>(lAfter));
        // The change is reported on this thread while it dispatches messages.
        if (bEvents && example_host::DispatchMessagesUntil([&] { return sink.changes > 0; }, kEventWaitMs)) result = 0;
        if (result != 0) std::fprintf(stderr, "no change was reported\n");
    } else {
        std::fprintf(stderr, "zoom %ld was refused\n", static_cast<long>(lZoom));
    }
    if (bEvents) camera->DisableDevicePropertyEvents(lFirst, pListener);
    camera->UnregisterCallback(&sink);
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const long zoom = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 250;
    // The camera object needs the component runtime on this thread.
    if (!example_host::JoinComponentRuntime()) {
        std::fprintf(stderr, "the component runtime did not start on this thread\n");
        return 1;
    }
    IOrvDeviceManagerFactory* factory = nullptr;
    if (CreateDeviceManagerFactory(&factory) != 0 || factory == nullptr) {
        std::fprintf(stderr, "the device-manager library did not make its factory\n");
        example_host::LeaveComponentRuntime();
        return 1;
    }
    IOrvVideoDevice* camera = nullptr;
    int result = 1;
    if (factory->GetVideoDevice(&camera) == 0 && camera != nullptr) {
        result = Run(camera, static_cast<OrvLong>(zoom));
        factory->ReleaseVideoDevice(camera);
    } else {
        std::fprintf(stderr, "no camera object\n");
    }
    factory->Release();
    example_host::LeaveComponentRuntime();
    return result;
}
