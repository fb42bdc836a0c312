/*
 * Turns device counts into button decisions. Each check calls CountDevices, which walks the listed
 * devices once per class and keeps the caller's device ID pointing at the device under test.
 */
#include "checkup/device_checker.h"

#include "checkup/device_walk.h"

LONG CDeviceChecker::CountDevices(LONG lDeviceType, ULONG nProductId, LONG& lDeviceId) const {
    LONG lCount = 0;
    LONG lLastMatch = 0;
    bool bStillListed = false;
    ForEachDevice(m_manager, lDeviceType, [&](const ListedDevice& device) {
        if (device.nVid == kMakerVendorId && device.nPid == nProductId) {
            ++lCount;
            lLastMatch = device.lDeviceId;
            if (device.lDeviceId == lDeviceId) bStillListed = true;
        }
    });
    // Example: IDs 3 and 7 match, and the caller holds 9, which is gone, so it becomes 7. If it
    // held 3, it stays 3.
    if (lCount > 0 && !bStillListed) lDeviceId = lLastMatch;
    return lCount;
}

CheckResult CDeviceChecker::CheckCamera(ULONG nCameraPid, ULONG nCameraPidAlt, LONG& lCameraId) const {
    LONG lCount = CountDevices(DT_VIDEO, nCameraPid, lCameraId);
    if (lCount == 0) lCount = CountDevices(DT_VIDEO, nCameraPidAlt, lCameraId);
    // Two or more cameras leave the button as it is and only ask for the "more than 1 device"
    // message.
    if (lCount >= 2) return {ButtonChange::Keep, true, false};
    return {lCount == 1 ? ButtonChange::Enable : ButtonChange::Disable, false, lCount == 0};
}

CheckResult CDeviceChecker::CheckSpeakerphone(ULONG nSpeakerphonePid, LONG& lMicrophoneId, LONG& lSpeakerId) const {
    const LONG lMicrophones = CountDevices(DT_MICROPHONE, nSpeakerphonePid, lMicrophoneId);
    const LONG lSpeakers = CountDevices(DT_SPEAKER, nSpeakerphonePid, lSpeakerId);
    const bool bMissing = lMicrophones == 0 || lSpeakers == 0;
    // Two microphones and one loudspeaker disable the button without the message. Two of each
    // reach the last return.
    if (bMissing || lMicrophones != lSpeakers) return {ButtonChange::Disable, false, bMissing};
    if (lMicrophones == 1) return {ButtonChange::Enable, false, false};
    return {ButtonChange::Disable, true, false};
}
