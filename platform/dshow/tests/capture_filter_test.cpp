// The filter framework's capture side over the simulated machine: which
// devices the video input category lists, the camera control seen in the
// camera itself, and pictures from a run, also when the camera is held
// elsewhere or pulled out.
#include <gmock/gmock.h>

#include <condition_variable>
#include <mutex>

#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/dshow/strmif.h"
#include "platform/dshow/video_capture.h"
#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/sim.h"
#include "sim/tests/world_fixture.h"
#include "testing/watchdog.h"

namespace {

// One entry of the video input category: the friendly name and device path read from its property
// bag, and the moniker kept so the filter can be bound later.
struct Device {
    std::string name;
    std::string path;
    ComPtr<IMoniker> moniker;
};

// Reads a string property, or "?" when the read fails or gives something other than a BSTR.
// VariantInit comes first because Read takes only an empty or BSTR variant, and VariantClear frees
// the string.
std::string Text(IPropertyBag& bag, const char16_t* name) {
    VARIANT value;
    VariantInit(&value);
    std::string text = SUCCEEDED(bag.Read(name, &value, nullptr)) && value.vt == VT_BSTR ? to_utf8(value.bstrVal) : "?";
    VariantClear(&value);
    return text;
}

class CaptureFilterTest : public ::testing::Test {
protected:
    // Each test joins the multithreaded apartment, which the system device enumerator needs before
    // it can be created.
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }
    void TearDown() override { CoUninitialize(); }

    std::vector<Device> VideoInputs(HRESULT* hr = nullptr) {
        ComPtr<ICreateDevEnum> enumerator;
        EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                   enumerator.PutVoid()),
                  S_OK);
        ComPtr<IEnumMoniker> monikers;
        // For an empty category this is S_FALSE with monikers left null; the loop checks the
        // pointer, and hr passes the result on to tests that check it.
        const HRESULT result = enumerator->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.Put(), 0);
        if (hr) *hr = result;
        std::vector<Device> devices;
        // With a count of 1 the fetched count may be null; the walk stops at the first answer
        // other than S_OK, which is S_FALSE at the end.
        for (ComPtr<IMoniker> moniker; monikers && monikers->Next(1, moniker.Put(), nullptr) == S_OK;) {
            ComPtr<IPropertyBag> bag;
            EXPECT_EQ(moniker->BindToStorage(nullptr, nullptr, IID_IPropertyBag, bag.PutVoid()), S_OK);
            devices.push_back({Text(*bag.Get(), u"FriendlyName"), Text(*bag.Get(), u"DevicePath"), moniker});
        }
        return devices;
    }

    // A failed bind is only an EXPECT failure, so the test carries on with whatever object came
    // back.
    template <typename I>
    ComPtr<I> Bind(const Device& device, const IID& iid) {
        ComPtr<I> object;
        EXPECT_EQ(device.moniker->BindToObject(nullptr, nullptr, iid, object.PutVoid()), S_OK);
        return object;
    }

    Watchdog watchdog{std::chrono::seconds(20), "capture filter test"};
};

TEST_F(CaptureFilterTest, VideoInputCategoryListsTheCamerasWithNamesAndPaths) {
    // Only the two cameras are listed, in the world's order; the speakerphone and the keyboard are
    // not video inputs.
    simtest::UseWorld("device mx7700-camera\ndevice mx7700-speakerphone\ndevice webcam\ndevice keyboard");
    std::vector<std::string> seen;
    for (const Device& device : VideoInputs()) seen.push_back(device.name + " | " + device.path);
    EXPECT_THAT(seen, testing::ElementsAre(
                          testing::StartsWith("Auditron MX7700 Camera | \\\\?\\usb#vid_2f7a&pid_0b21&mi_00#"),
                          testing::StartsWith("Integrated Camera | \\\\?\\usb#vid_1e4e&pid_0110&mi_00#")));
    for (const std::string& line : seen) EXPECT_THAT(line, testing::EndsWith("#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global"));
}

// An empty category answers S_FALSE without an enumerator.
TEST_F(CaptureFilterTest, NoCameraAnswersSFalseAndNoEnumerator) {
    simtest::UseWorld("device mx7700-speakerphone\ndevice mx7700-camera unplugged");
    HRESULT hr = S_OK;
    EXPECT_TRUE(VideoInputs(&hr).empty());
    EXPECT_EQ(hr, S_FALSE);
}

TEST_F(CaptureFilterTest, CameraControlIsTheCamerasOwnState) {
    // Two cameras of the same model; the second is named fixed and has no zoom, so "camera" in
    // ReadCamera is the first.
    simtest::UseWorld("device mx7700-camera\ndevice mx7700-camera name=fixed zoom=no");
    const std::vector<Device> devices = VideoInputs();
    ASSERT_EQ(devices.size(), 2u);
    ComPtr<IAMCameraControl> control = Bind<IAMCameraControl>(devices[0], IID_IAMCameraControl);
    LONG lMin = 0, lMax = 0, lStep = 0, lDefault = 0, lCaps = 0;
    ASSERT_EQ(control->GetRange(CameraControl_Zoom, &lMin, &lMax, &lStep, &lDefault, &lCaps), S_OK);
    // Zoom runs from 100 to 400 in steps of 10, starts at 100 and is manual only.
    EXPECT_EQ(std::vector<LONG>({lMin, lMax, lStep, lDefault, lCaps}),
              std::vector<LONG>({100, 400, 10, 100, CameraControl_Flags_Manual}));
    ASSERT_EQ(control->Set(CameraControl_Zoom, 250, CameraControl_Flags_Manual), S_OK);
    // The value is read back from the simulated camera itself, not only through the filter.
    EXPECT_EQ(sim::ReadCamera("camera")->zoom, 250);
    LONG lValue = 0, lFlags = 0;
    ASSERT_EQ(control->Get(CameraControl_Zoom, &lValue, &lFlags), S_OK);
    EXPECT_EQ(lValue, 250);
    // 401 is one above the maximum, so the driver rejects it as an invalid parameter.
    EXPECT_EQ(control->Set(CameraControl_Zoom, 401, CameraControl_Flags_Manual), HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER));
    // A relative pan moves the head until it is stopped.
    ASSERT_EQ(control->Set(CameraControl_PanRelative, -1, 0), S_OK);
    // A relative control takes flags 0; -1 starts the head turning toward negative pan, and 0
    // stops it.
    EXPECT_TRUE(sim::ReadCamera("camera")->moving);
    ASSERT_EQ(control->Set(CameraControl_PanRelative, 0, 0), S_OK);
    const sim::CameraReading camera = *sim::ReadCamera("camera");
    EXPECT_FALSE(camera.moving);
    EXPECT_LT(camera.pan, 0);
    // A null value pointer gives E_POINTER even though the flags pointer is good.
    EXPECT_EQ(control->Get(CameraControl_Zoom, nullptr, &lFlags), E_POINTER);
    // A fixed lens has no zoom control; the head still moves.
    ComPtr<IAMCameraControl> fixed = Bind<IAMCameraControl>(devices[1], IID_IAMCameraControl);
    EXPECT_EQ(fixed->GetRange(CameraControl_Zoom, &lMin, &lMax, &lStep, &lDefault, &lCaps), E_PROP_ID_UNSUPPORTED);
    EXPECT_EQ(fixed->Set(CameraControl_TiltRelative, 1, 0), S_OK);
}

// Collects a run's pictures and tells when enough arrived or the run ended.
class Collector : public IVideoSampleSink {
public:
    // May run on another thread than the test, hence the lock. It keeps the sequence number, the
    // size and the centre pixel read as 32-bit words: for 640 by 360 that is index 180 * 640 + 320
    // = 115520.
    void OnSample(const VIDEO_SAMPLE& sample) override {
        std::lock_guard lock(mutex);
        sequences.push_back(sample.sequence);
        size = {sample.width, sample.height};
        centre = reinterpret_cast<const std::uint32_t*>(sample.pixels)[(sample.height / 2) * sample.width + sample.width / 2];
        changed.notify_all();
    }
    // Stays S_OK until a run ends, so tests wait for it to become something else.
    void OnCaptureEnded(HRESULT hr) override {
        std::lock_guard lock(mutex);
        ended = hr;
        changed.notify_all();
    }
    // Waits up to ten seconds for done, which is checked under the mutex after each notification;
    // false on timeout.
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), done);
    }
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<ULONGLONG> sequences;
    std::pair<LONG, LONG> size;
    std::uint32_t centre = 0;
    HRESULT ended = S_OK;
};

TEST_F(CaptureFilterTest, RunDeliversNumberedPicturesOfTheFormatAsked) {
    simtest::UseWorld("device mx7700-camera");
    ComPtr<IVideoCapture> capture = Bind<IVideoCapture>(VideoInputs().at(0), IID_IVideoCapture);
    EXPECT_EQ(capture->SetFormat(640, 360, 30), S_OK);
    // A zero width is refused at once, unlike an unsupported size, which only Run reports.
    EXPECT_EQ(capture->SetFormat(0, 360, 30), E_INVALIDARG);
    Collector pictures;
    ASSERT_EQ(capture->Run(&pictures), S_OK);
    // A second Run while running answers S_FALSE, and the format stays locked until Stop.
    EXPECT_EQ(capture->Run(&pictures), S_FALSE);
    EXPECT_EQ(capture->SetFormat(320, 180, 30), VFW_E_WRONG_STATE);
    // At least three pictures, so their order can be checked.
    ASSERT_TRUE(pictures.WaitFor([&] { return pictures.sequences.size() >= 3; }));
    EXPECT_EQ(capture->Stop(), S_OK);
    EXPECT_EQ(capture->Stop(), S_FALSE);
    std::lock_guard lock(pictures.mutex);
    // Numbering starts at 1 and never goes back.
    EXPECT_EQ(pictures.sequences[0], 1u);
    EXPECT_TRUE(std::is_sorted(pictures.sequences.begin(), pictures.sequences.end()));
    EXPECT_EQ(pictures.size, std::make_pair(640, 360));
    // The simulated camera counts its frames, and every delivered picture is one of them, hence at
    // least.
    EXPECT_GE(sim::ReadCamera("camera")->frames, pictures.sequences.size());
    EXPECT_FALSE(sim::ReadCamera("camera")->streaming);
}

TEST_F(CaptureFilterTest, CameraHeldElsewhereOrOpenTwiceIsBusy) {
    // The first camera is already held by another client; the webcam is free.
    simtest::UseWorld("device mx7700-camera in-use-by=meeting-app\ndevice webcam");
    const std::vector<Device> devices = VideoInputs();
    Collector pictures;
    EXPECT_EQ(Bind<IVideoCapture>(devices[0], IID_IVideoCapture)->Run(&pictures), HRESULT_FROM_WIN32(ERROR_BUSY));
    // Binding the same moniker twice gives two filters for one device, so the second Run is busy
    // until the first stops.
    ComPtr<IVideoCapture> first = Bind<IVideoCapture>(devices[1], IID_IVideoCapture);
    ComPtr<IVideoCapture> second = Bind<IVideoCapture>(devices[1], IID_IVideoCapture);
    first->SetFormat(640, 360, 30);
    second->SetFormat(640, 360, 30);
    ASSERT_EQ(first->Run(&pictures), S_OK);
    EXPECT_EQ(second->Run(&pictures), HRESULT_FROM_WIN32(ERROR_BUSY));
    first->Stop();
    EXPECT_EQ(second->Run(&pictures), S_OK);
    second->Stop();
    // The SetFormat result is not checked; the unsupported size shows up as Run's
    // ERROR_NOT_SUPPORTED.
    second->SetFormat(123, 45, 30);
    EXPECT_EQ(second->Run(&pictures), HRESULT_FROM_WIN32(ERROR_NOT_SUPPORTED));
}

TEST_F(CaptureFilterTest, PullingTheCameraEndsTheRun) {
    simtest::UseWorld("device mx7700-camera");
    ComPtr<IVideoCapture> capture = Bind<IVideoCapture>(VideoInputs().at(0), IID_IVideoCapture);
    capture->SetFormat(640, 360, 30);
    Collector pictures;
    ASSERT_EQ(capture->Run(&pictures), S_OK);
    ASSERT_TRUE(pictures.WaitFor([&] { return !pictures.sequences.empty(); }));
    // Removing the device during a run ends the run through OnCaptureEnded with the not-connected
    // error.
    ASSERT_TRUE(sim::machine().Vanish("camera"));
    ASSERT_TRUE(pictures.WaitFor([&] { return pictures.ended != S_OK; }));
    EXPECT_EQ(pictures.ended, HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED));
    capture->Stop();
    // After the camera is plugged back, the filter bound before the removal still reports not
    // connected.
    ASSERT_TRUE(sim::machine().Plug("camera"));
    EXPECT_EQ(capture->Run(&pictures), HRESULT_FROM_WIN32(ERROR_DEVICE_NOT_CONNECTED));
}

// A stop right after the start, before the streaming thread first ran.
TEST_F(CaptureFilterTest, StopRightAfterRunIsSafe) {
    simtest::UseWorld("device mx7700-camera");
    ComPtr<IVideoCapture> capture = Bind<IVideoCapture>(VideoInputs().at(0), IID_IVideoCapture);
    capture->SetFormat(320, 180, 30);
    Collector pictures;
    // Fifty quick start-stop rounds make it likely that some Stop lands before the streaming
    // thread first runs.
    for (int round = 0; round < 50; ++round) {
        ASSERT_EQ(capture->Run(&pictures), S_OK) << round;
        ASSERT_EQ(capture->Stop(), S_OK) << round;
    }
}

// The picture follows the head: the centre looks elsewhere after a turn.
TEST_F(CaptureFilterTest, PictureFollowsWhereTheHeadPoints) {
    simtest::UseWorld("device mx7700-camera");
    const Device device = VideoInputs().at(0);
    ComPtr<IVideoCapture> capture = Bind<IVideoCapture>(device, IID_IVideoCapture);
    ComPtr<IAMCameraControl> control = Bind<IAMCameraControl>(device, IID_IAMCameraControl);
    capture->SetFormat(640, 360, 30);
    std::vector<std::uint32_t> centres;
    // Pan is set while stopped; each round has a new Collector, so each centre comes from that
    // round only.
    for (LONG pan : {0, 90}) {
        control->Set(CameraControl_Pan, pan, CameraControl_Flags_Manual);
        Collector pictures;
        ASSERT_EQ(capture->Run(&pictures), S_OK);
        ASSERT_TRUE(pictures.WaitFor([&] { return !pictures.sequences.empty(); }));
        capture->Stop();
        centres.push_back(pictures.centre);
    }
    EXPECT_NE(centres[0], centres[1]);
}

}  // namespace
