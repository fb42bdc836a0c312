// Counts the maker's cameras and speakerphones through the device-manager
// object and decides what the main dialog does with its test buttons.
#pragma once

#include "devhub.h"
#include "platform/types/wintypes.h"

// USB vendor ID of the maker; devices of other vendors are never counted.
constexpr ULONG kMakerVendorId = 0x2F7A;
constexpr ULONG kCameraPid = 0x0B21;
constexpr ULONG kCameraPidAlt = 0x0B24;
// The speakerphone's microphone and loudspeaker report the same product ID.
constexpr ULONG kSpeakerphonePid = 0x0B22;

enum class ButtonChange { Keep, Enable, Disable };

// What a check asks of the dialog: first the "more than 1 device" message
// when bMoreThanOne is set, then the change of the test button. bMissing
// says that a device the test needs is not listed at all, so a test that
// runs has lost it (even when no removal was reported, as after a sleep).
struct CheckResult {
    ButtonChange button = ButtonChange::Keep;
    bool bMoreThanOne = false;
    bool bMissing = false;
    bool operator==(const CheckResult&) const = default;
};

class CDeviceChecker {
public:
    // The manager is borrowed; the checker keeps no state of its own.
    explicit CDeviceChecker(IOrvDeviceManager& manager) : m_manager(manager) {}

    // Counts devices of one class with the maker's vendor ID and the given
    // product ID. lDeviceId keeps its value while that device is among the
    // matches (a second device of the model must not take over the one under
    // test); otherwise it receives the last match, and it keeps its old value
    // when nothing matches. Failed queries leave zero outputs, which never
    // match, so they are not reported.
    LONG CountDevices(LONG lDeviceType, ULONG nProductId, LONG& lDeviceId) const;

    // One camera of the first product ID wins; only when there is none are
    // cameras of the second product ID counted.
    CheckResult CheckCamera(ULONG nCameraPid, ULONG nCameraPidAlt, LONG& lCameraId) const;

    // A speakerphone counts only when its microphone and its loudspeaker are
    // both present, equally often.
    CheckResult CheckSpeakerphone(ULONG nSpeakerphonePid, LONG& lMicrophoneId, LONG& lSpeakerId) const;

private:
    IOrvDeviceManager& m_manager;
};
