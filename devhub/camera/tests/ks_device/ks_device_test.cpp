// Property requests of CKsDevice against the simulated cameras' drivers.
#include "devhub/camera/ks_device.h"

#include <gtest/gtest.h>

#include <string>

#include "devhub/camera/tests/ks_device/interface_paths.h"
#include "platform/com/com_memory.h"
#include "platform/setupapi/setupapi.h"
#include "sim/machine/scenario_settings.h"
#include "sim/machine/sim_system.h"
#include "sim/sim.h"

using devhub_test::FindInterfacePath;

namespace {

// A set id that the simulated drivers do not support, used for the not-found answer.
constexpr GUID kUnknownSet = {0x12345678, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};

class KsDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = FindInterfacePath(KSCATEGORY_CAPTURE, "vid_2f7a&pid_0b21");
        ASSERT_FALSE(path.empty());
        // No callback and context 1: property requests work without any event callback.
        device = std::make_unique<CKsDevice>(path.c_str(), nullptr, 1);
    }
    void Run(const std::string& command) {
        std::string output;
        ASSERT_TRUE(sim::RunCommand(command, &output)) << output;
    }
    LONG Pan() {
        // Starts at -999 so that a failed read also shows up as a wrong value, not only as the
        // failed EXPECT.
        LONG lValue = -999;
        ULONG ulFlags = 0, ulCaps = 0;
        EXPECT_EQ(S_OK, device->GetCameraControl(KSPROPERTY_CAMERACONTROL_PAN, &lValue, &ulFlags, &ulCaps));
        return lValue;
    }

    wstring16 path;
    std::unique_ptr<CKsDevice> device;
};

// Pan starts at 0, and an absolute set makes it 30. A relative -1 steps it to 29 at once, and the
// relative 0 stops the motion there. 1000 lies outside the range, so it is refused with
// ERROR_INVALID_PARAMETER and the value stays 29.
TEST_F(KsDeviceTest, AbsoluteAndRelativeCameraControlsMoveTheValue) {
    EXPECT_EQ(0, Pan());
    ASSERT_EQ(S_OK, device->SetCameraControl(KSPROPERTY_CAMERACONTROL_PAN, 30, KSPROPERTY_CAMERACONTROL_FLAGS_MANUAL));
    EXPECT_EQ(30, Pan());
    // A relative move steps at once and keeps going until it is stopped.
    ASSERT_EQ(S_OK, device->SetCameraControl(KSPROPERTY_CAMERACONTROL_PAN_RELATIVE, -1, 0));
    ASSERT_EQ(S_OK, device->SetCameraControl(KSPROPERTY_CAMERACONTROL_PAN_RELATIVE, 0, 0));
    EXPECT_EQ(29, Pan());
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER),
              device->SetCameraControl(KSPROPERTY_CAMERACONTROL_PAN, 1000, KSPROPERTY_CAMERACONTROL_FLAGS_MANUAL));
    EXPECT_EQ(29, Pan());
}

// A second open of the same path reads the 12 written through the first. After an unplug, reads
// through the existing object fail. After a replug, the same object reads 0 again, so the stored
// value did not survive the replug.
TEST_F(KsDeviceTest, ValuesLastWhilePluggedAndResetOnReplug) {
    ASSERT_EQ(S_OK, device->SetCameraControl(KSPROPERTY_CAMERACONTROL_PAN, 12, KSPROPERTY_CAMERACONTROL_FLAGS_MANUAL));
    // Another open of the same device sees the value.
    CKsDevice other(path.c_str(), nullptr, 2);
    LONG lValue = 0;
    ULONG ulFlags = 0, ulCaps = 0;
    ASSERT_EQ(S_OK, other.GetCameraControl(KSPROPERTY_CAMERACONTROL_PAN, &lValue, &ulFlags, &ulCaps));
    EXPECT_EQ(12, lValue);
    Run("unplug camera");
    EXPECT_TRUE(FAILED(device->GetCameraControl(KSPROPERTY_CAMERACONTROL_PAN, &lValue, &ulFlags, &ulCaps)));
    Run("plug camera");
    EXPECT_EQ(0, Pan());
}

// Zoom is expected to run from 100 to 400 in steps of 10, with default 100, as the simulated
// driver describes it. Any null output pointer, here the step, gives E_POINTER.
TEST_F(KsDeviceTest, RangeAndDefaultComeFromTheDriversDescriptions) {
    LONG lMin = 0, lMax = 0, lStep = 0, lDefault = 0;
    ASSERT_EQ(S_OK, device->GetPropertyRange(&PROPSETID_VIDCAP_CAMERACONTROL, KSPROPERTY_CAMERACONTROL_ZOOM, &lMin,
                                             &lMax, &lStep, &lDefault));
    EXPECT_EQ(100, lMin);
    EXPECT_EQ(400, lMax);
    EXPECT_EQ(10, lStep);
    EXPECT_EQ(100, lDefault);
    EXPECT_EQ(E_POINTER, device->GetPropertyRange(&PROPSETID_VIDCAP_CAMERACONTROL, 0, &lMin, &lMax, nullptr, &lDefault));
}

// Both calls return a buffer that the caller frees with CoTaskMemFree. The description is exactly
// one KSPROPERTY_DESCRIPTION with get and set access, and property 3 is refused with E_INVALIDARG.
TEST_F(KsDeviceTest, DescriptionsAreTaskMemoryForTheCaller) {
    ULONG ulSize = 0;
    void* pData = nullptr;
    ASSERT_EQ(S_OK, device->GetPropertyDescription(&PROPSETID_VIDCAP_CAMERACONTROL, KSPROPERTY_CAMERACONTROL_ZOOM,
                                                   &ulSize, &pData));
    ASSERT_EQ(sizeof(KSPROPERTY_DESCRIPTION), ulSize);
    EXPECT_EQ(KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_SET, static_cast<KSPROPERTY_DESCRIPTION*>(pData)->AccessFlags);
    EXPECT_EQ(E_INVALIDARG, device->GetPropertyDefaultValues(&PROPSETID_VIDCAP_CAMERACONTROL, 3, &ulSize, &pData));
    // Frees whatever pData holds at this point; CoTaskMemFree accepts null.
    CoTaskMemFree(pData);
    pData = nullptr;
    ASSERT_EQ(S_OK, device->GetPropertyDefaultValues(&PROPSETID_VIDCAP_CAMERACONTROL, KSPROPERTY_CAMERACONTROL_ZOOM,
                                                     &ulSize, &pData));
    // The default-values block is a description, then one members header, then a single LONG
    // holding the default.
    EXPECT_EQ(sizeof(KSPROPERTY_DESCRIPTION) + sizeof(KSPROPERTY_MEMBERSHEADER) + sizeof(LONG), ulSize);
    CoTaskMemFree(pData);
    EXPECT_EQ(E_POINTER, device->GetPropertyDescription(&PROPSETID_VIDCAP_CAMERACONTROL, 3, nullptr, &pData));
}

// Both the camera-control and the video-proc-amp sets are supported, and property 0 of the
// proc-amp set reports both get and set access.
TEST_F(KsDeviceTest, SetSupportAndAccessFlags) {
    EXPECT_EQ(S_OK, device->QueryPropertySetSupport(&PROPSETID_VIDCAP_CAMERACONTROL));
    EXPECT_EQ(S_OK, device->QueryPropertySetSupport(&PROPSETID_VIDCAP_VIDEOPROCAMP));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND), device->QueryPropertySetSupport(&kUnknownSet));
    ULONG ulFlags = 0;
    ASSERT_EQ(S_OK, device->GetPropertyAccessFlags(&PROPSETID_VIDCAP_VIDEOPROCAMP, 0, &ulFlags));
    EXPECT_EQ(KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_SET, ulFlags);
}

TEST_F(KsDeviceTest, PlainValuePropertiesReadBackWhatWasSet) {
    LONG lValue = 200;
    // A plain LONG property goes in as a size and pointer. ulSize is in-out, sized on the way in
    // and set to the bytes returned.
    ASSERT_EQ(S_OK, device->SetProperty(&PROPSETID_VIDCAP_VIDEOPROCAMP, 0, sizeof(lValue), &lValue));
    lValue = 0;
    ULONG ulSize = sizeof(lValue);
    ASSERT_EQ(S_OK, device->GetProperty(&PROPSETID_VIDCAP_VIDEOPROCAMP, 0, &ulSize, &lValue));
    EXPECT_EQ(200, lValue);
    EXPECT_EQ(sizeof(LONG), ulSize);
}

// AccessProperty takes a raw KSP_NODE request, here a get of property 1 in the proc-amp set. It
// fails while the camera is away, then succeeds on the same object after the replug, so the failed
// open is retried on the next request. 50 is the value the simulated driver holds.
TEST_F(KsDeviceTest, AccessPropertyRetriesAFailedOpen) {
    Run("unplug camera");
    KSP_NODE request{};
    request.Property = {PROPSETID_VIDCAP_VIDEOPROCAMP, 1, KSPROPERTY_TYPE_GET};
    LONG lValue = 0;
    ULONG ulReturned = 0;
    EXPECT_TRUE(FAILED(device->AccessProperty(sizeof(request), &request, sizeof(lValue), &lValue, &ulReturned)));
    Run("plug camera");
    ASSERT_EQ(S_OK, device->AccessProperty(sizeof(request), &request, sizeof(lValue), &lValue, &ulReturned));
    EXPECT_EQ(50, lValue);
    EXPECT_EQ(E_POINTER, device->AccessProperty(sizeof(request), nullptr, sizeof(lValue), &lValue, &ulReturned));
}

TEST_F(KsDeviceTest, DeviceUsageTellsWhetherAnotherApplicationHoldsTheCamera) {
    // Both outputs start at 7 so that a call leaving them unwritten is caught. After "in-use
    // camera yes" the camera reports as held, and the process id must equal the one the simulation
    // gives to the other application.
    DWORD dwProcessId = 7;
    BYTE bInUse = 7;
    ASSERT_EQ(S_OK, device->GetDeviceUsage(&dwProcessId, &bInUse));
    EXPECT_EQ(0, bInUse);
    Run("in-use camera yes");
    ASSERT_EQ(S_OK, device->GetDeviceUsage(&dwProcessId, &bInUse));
    EXPECT_EQ(1, bInUse);
    EXPECT_EQ(sim::HolderProcessId(sim::kAnotherApplication), dwProcessId);
    // Another maker's camera has no usage set: not in use, still S_OK.
    CKsDevice webcam(FindInterfacePath(KSCATEGORY_CAPTURE, "vid_1e4e").c_str(), nullptr, 3);
    ASSERT_EQ(S_OK, webcam.GetDeviceUsage(&dwProcessId, &bInUse));
    EXPECT_EQ(0, bInUse);
    // A path that cannot be opened gives E_FAIL here, unlike the driver without a usage set, which
    // answers S_OK and not in use.
    EXPECT_EQ(E_FAIL, CKsDevice(u"\\\\?\\nowhere", nullptr, 4).GetDeviceUsage(&dwProcessId, &bInUse));
}

TEST_F(KsDeviceTest, MissingDeviceAnswersTheErrorOfTheFailedOpen) {
    // The path names no present device; the request reports the open's own Win32 error as an
    // HRESULT, not a generic failure.
    CKsDevice missing(u"\\\\?\\usb#nothing#{65e8773d-8f56-11d0-a3b9-00a0c9223196}", nullptr, 5);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), missing.QueryPropertySetSupport(&PROPSETID_VIDCAP_CAMERACONTROL));
}

}  // namespace
