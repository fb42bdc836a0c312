#include "checkup/device_checker.h"

#include "checkup/device_walk.h"

LONG CDeviceChecker::CountDevices(LONG lDeviceType, ULONG nProductId, LONG& lDeviceId) const {
    LONG lCount = 0;
    ForEachDevice(m_manager, lDeviceType, [&](const ListedDevice& device) {
        if (device.nVid == kMakerVendorId && device.nPid == nProductId) {
            ++lCount;
            lDeviceId = device.lDeviceId;
        }
    });
    return lCount;
}

CheckResult CDeviceChecker::CheckCamera(ULONG nCameraPid, ULONG nCameraPidAlt, LONG& lCameraId) const {
    LONG lCount = CountDevices(DT_VIDEO, nCameraPid, lCameraId);
    if (lCount == 0) lCount = CountDevices(DT_VIDEO, nCameraPidAlt, lCameraId);
    if (lCount >= 2) return {ButtonChange::Keep, true};
    return {lCount == 1 ? ButtonChange::Enable : ButtonChange::Disable, false};
}

CheckResult CDeviceChecker::CheckSpeakerphone(ULONG nSpeakerphonePid, LONG& lMicrophoneId, LONG& lSpeakerId) const {
    const LONG lMicrophones = CountDevices(DT_MICROPHONE, nSpeakerphonePid, lMicrophoneId);
    const LONG lSpeakers = CountDevices(DT_SPEAKER, nSpeakerphonePid, lSpeakerId);
    if (lMicrophones == 0 || lMicrophones != lSpeakers) return {ButtonChange::Disable, false};
    if (lMicrophones == 1) return {ButtonChange::Enable, false};
    return {ButtonChange::Disable, true};
}
