// Devices the tests put on the scripted library's list.
#pragma once

#include <string>

#include "checkup/device_checker.h"
#include "checkup/tests/fake_devhub/fake_devhub_control.h"

// One device as the scripted library lists it, with fields in the order FakeDevhub::AddDevice
// takes them, so each helper below passes them straight through.
struct TestDevice {
    LONG lDeviceType;
    LONG lDeviceId;
    ULONG nVid;
    ULONG nPid;
    std::u16string name;
};

// A vendor ID other than kMakerVendorId, to pass as nVid to the helpers that take one.
constexpr ULONG kOtherVendorId = 0x1234;

inline TestDevice Camera(LONG lId, ULONG nPid = kCameraPid, ULONG nVid = kMakerVendorId) {
    return {DT_VIDEO, lId, nVid, nPid, u"MX7700 Camera"};
}
// The microphone and the speaker both carry kSpeakerphonePid, so the two halves of one
// speakerphone share a product ID.
inline TestDevice Microphone(LONG lId, ULONG nVid = kMakerVendorId) {
    return {DT_MICROPHONE, lId, nVid, kSpeakerphonePid, u"MX7700 Microphone"};
}
inline TestDevice Speaker(LONG lId, ULONG nVid = kMakerVendorId) {
    return {DT_SPEAKER, lId, nVid, kSpeakerphonePid, u"MX7700 Speaker"};
}
inline TestDevice Hid(LONG lId) { return {DT_HID, lId, kMakerVendorId, 0x0B23, u"MX7700 Controls"}; }

// Lists the device without raising any event; Plug lists it first and then reports the arrival.
inline void AddSilently(FakeDevhub& fake, const TestDevice& device) {
    fake.AddDevice(device.lDeviceType, device.lDeviceId, device.nVid, device.nPid, device.name);
}
inline void Plug(FakeDevhub& fake, const TestDevice& device) {
    AddSilently(fake, device);
    fake.RaiseArrival(device.lDeviceId, device.lDeviceType);
}
// Takes the device off the list before reporting the removal, so a handler that rereads the list
// no longer finds it.
inline void Unplug(FakeDevhub& fake, const TestDevice& device) {
    fake.RemoveDevice(device.lDeviceId);
    fake.RaiseRemoval(device.lDeviceId, device.lDeviceType);
}
