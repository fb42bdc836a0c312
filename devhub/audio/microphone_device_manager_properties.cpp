// The microphone manager's property operations, its default device and
// friendly names.
#include <algorithm>

#include "devhub/audio/device_path_rule.h"
#include "devhub/audio/microphone_device_manager.h"
#include "devhub/audio/noise_cancellation.h"
#include "devhub/support/debug_log.h"
#include "devhub/support/effect_availability.h"
#include "devhub/support/registered_messages.h"
#include "platform/ks/ks.h"
#include "platform/types/wstr.h"

namespace {

// The value handed to ReadNoiseCancellation before the call, so a read that leaves it as it is
// reports noise cancellation as 0 (off).
constexpr LONG kNoiseCancellationNotAvailable = 0;

// Identity properties are the contiguous range from RK_MDP_PRODUCT_ID to RK_MDP_REVISION; they are
// answered from the core's VID/PID/revision and can only be read.
bool IsIdentity(LONG prop) { return prop >= RK_MDP_PRODUCT_ID && prop <= RK_MDP_REVISION; }

}  // namespace

// Follows the two-call size protocol in WCHARs: on a short buffer the count is set to the needed
// size including the terminator and ERROR_INSUFFICIENT_BUFFER is returned; on success the count is
// set to the length without it. For the name "Mic", a count of 3 returns the error with the count
// set to 4, while a count of 4 copies the name and sets the count to 3.
LONG CMicrophoneDeviceManager::GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName,
                                                     DWORD* pdwFriendlyNameWordCount) {
    if (!HasCore()) {
        DH_LOG(u"CMicrophoneDeviceManager::GetDeviceFriendlyName() - !m_pDeviceManager || !m_pKsDevManager");
        return E_FAIL;
    }
    if (pdwFriendlyNameWordCount == nullptr) {
        DH_LOG(u"CMicrophoneDeviceManager::GetDeviceFriendlyName() - IsBadReadPtr(pdwFriendlyNameWordCount");
        return E_INVALIDARG;
    }
    if (pszFriendlyName == nullptr) {
        DH_LOG(u"CMicrophoneDeviceManager::GetDeviceFriendlyName() - IsBadReadPtr(pszFriendlyName");
        return E_INVALIDARG;
    }
    // The name comes from the wave device manager, so the core ID is first translated to its wave
    // index; -1 means the ID has no wave counterpart.
    const LONG lWaveIndex = GetDeviceIndexInWave(lDeviceId);
    if (lWaveIndex == -1) {
        DH_LOG(u"CMicrophoneDeviceManager::GetDeviceFriendlyName() - lWaveDeviceIndex == -1");
        return E_FAIL;
    }
    AudioDeviceInfo info{};
    // The wave manager is not created here; if it does not exist yet, the call fails rather than
    // building it as GetDefaultDevice does.
    if (m_pWaveDeviceManager == nullptr || FAILED(m_pWaveDeviceManager->GetMicrophoneDevicebyIndex(lWaveIndex, &info)))
        return E_FAIL;
    const size_t length = wstr_len(info.szName);
    if (*pdwFriendlyNameWordCount < length + 1) {
        *pdwFriendlyNameWordCount = static_cast<DWORD>(length + 1);
        return HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER);
    }
    wstr_copy(pszFriendlyName, *pdwFriendlyNameWordCount, info.szName);
    *pdwFriendlyNameWordCount = static_cast<DWORD>(length);
    return 0;
}

// Maps the KS access flags of the echo-cancellation property onto the RK access types; a device
// without the property set, or whose flags can't be read, has no AEC. GET alone gives read-only,
// SET alone gives write-only, and both give read-write.
LONG CMicrophoneDeviceManager::EchoAccessType(LONG lDeviceId) {
    ULONG ulFlags = 0;
    if (FAILED(m_pKsDevManager->QueryPropertySetSupport(lDeviceId, &kEchoCancellationSet)) ||
        FAILED(m_pKsDevManager->GetPropertyAccessFlags(lDeviceId, &kEchoCancellationSet, kEchoCancellationProperty,
                                                       &ulFlags)))
        return RK_PROPERTY_NOT_AVAILABLE;
    const bool bGet = (ulFlags & KSPROPERTY_TYPE_GET) != 0;
    const bool bSet = (ulFlags & KSPROPERTY_TYPE_SET) != 0;
    // A property that reports no flags at all is treated as fully accessible.
    if (ulFlags == 0 || (bGet && bSet)) return RK_PROPERTY_READ_WRITE;
    if (bGet) return RK_PROPERTY_READ_ONLY;
    if (bSet) return RK_PROPERTY_WRITE_ONLY;
    return RK_PROPERTY_NOT_AVAILABLE;
}

// An interface answers for the set, and a microphone of the core has the
// noise-cancellation effect available.
bool CMicrophoneDeviceManager::NoiseCancellationAvailable() {
    // The interface check comes first, so the core's microphones are walked only when some
    // interface can carry the setting.
    if (!AnyNoiseCancellationInterface()) return false;
    LONG lCount = 0;
    if (FAILED(m_pDeviceManager->GetDeviceCount(DT_MICROPHONE, &lCount))) return false;
    for (LONG lIndex = 0; lIndex < lCount; ++lIndex) {
        LONG lDeviceId = 0;
        // IDs that fail to resolve or come back as 0 are skipped, not treated as errors.
        if (FAILED(m_pDeviceManager->GetDeviceByIndex(DT_MICROPHONE, lIndex, &lDeviceId)) || lDeviceId == 0) continue;
        ULONG ulVid = 0, ulPid = 0, ulRev = 0;
        if (FAILED(m_pDeviceManager->GetDeviceVidPidRev(lDeviceId, &ulVid, &ulPid, &ulRev))) continue;
        SHORT sAvailable = 0;
        // The 32-bit VID/PID/revision are narrowed to 16 bits for the availability lookup; the
        // first microphone that reports the effect as available ends the search.
        if (SUCCEEDED(CheckEffectAvailability(u"RSNC", static_cast<USHORT>(ulVid), static_cast<USHORT>(ulPid),
                                              static_cast<USHORT>(ulRev), &sAvailable)) &&
            sAvailable == kEffectAvailable)
            return true;
    }
    return false;
}

// Starts from RK_PROPERTY_NOT_AVAILABLE, so a property not handled below succeeds with that
// answer. Volume and mute ask the shared microphone control after pointing it at this device;
// energy is always read-write; AEC and NC are judged by EchoAccessType and
// NoiseCancellationAvailable.
LONG CMicrophoneDeviceManager::GetDevicePropertyAccessType(LONG lDeviceId, LONG prop, LONG* plPropertyAccessType) {
    if (!HasCore()) return E_FAIL;
    if (plPropertyAccessType == nullptr) {
        DH_LOG(u"CMicrophoneDeviceManager::GetDevicePropertyAccessType() - IsBadReadPtr(plPropertyAccessType");
        return E_INVALIDARG;
    }
    *plPropertyAccessType = RK_PROPERTY_NOT_AVAILABLE;
    if (IsIdentity(prop)) {
        *plPropertyAccessType = RK_PROPERTY_READ_ONLY;
    } else if (prop == RK_MDP_VOLUME || prop == RK_MDP_MUTE) {
        const bool bVolume = prop == RK_MDP_VOLUME;
        // The one microphone control serves one device at a time, so it is attached to this ID
        // before it is asked; false is the value passed everywhere except when energy events are
        // enabled.
        if (!SetEventDevice(lDeviceId, false)) {
            DH_LOG_VALUE(bVolume ? u"CMicrophoneDeviceManager::GetDevicePropertyAccessType() - RK_MDP_VOLUME failed to SetEventDevice - device ID: "
                                 : u"CMicrophoneDeviceManager::GetDevicePropertyAccessType() - failed to SetEventDevice - device ID: ",
                         lDeviceId);
            return E_FAIL;
        }
        if (!m_pMicrophoneControl) {
            DH_LOG_VALUE(bVolume ? u"CMicrophoneDeviceManager::GetDevicePropertyAccessType() - RK_MDP_VOLUME !m_pMicrophoneControl - device ID: "
                                 : u"CMicrophoneDeviceManager::GetDevicePropertyAccessType() - !m_pMicrophoneControl - device ID: ",
                         lDeviceId);
            return E_FAIL;
        }
        LONG lSupported = 0;
        // The result of IsSupported is not checked; because lSupported starts at 0, a failed query
        // reads as not available.
        m_pMicrophoneControl->IsSupported(bVolume ? AUDIO_CONTROL_VOLUME : AUDIO_CONTROL_MUTE, &lSupported);
        *plPropertyAccessType = lSupported ? RK_PROPERTY_READ_WRITE : RK_PROPERTY_NOT_AVAILABLE;
    } else if (prop == RK_MDP_ENERGY) {
        *plPropertyAccessType = RK_PROPERTY_READ_WRITE;
    } else if (prop == RK_MDP_AEC) {
        *plPropertyAccessType = EchoAccessType(lDeviceId);
    } else if (prop == RK_MDP_NC) {
        *plPropertyAccessType = NoiseCancellationAvailable() ? RK_PROPERTY_READ_WRITE : RK_PROPERTY_NOT_AVAILABLE;
    }
    return 0;
}

// Volume and energy both report the range of the volume control, which is asked with
// AUDIO_CONTROL_VOLUME in either case.
LONG CMicrophoneDeviceManager::GetDevicePropertyAttributes(LONG lDeviceId, LONG prop, LONG* plMin, LONG* plMax,
                                                           LONG* plStep, LONG* plDefault) {
    if (!HasCore()) return E_FAIL;
    if (plMin == nullptr || plMax == nullptr || plStep == nullptr || plDefault == nullptr) return E_INVALIDARG;
    if (prop == RK_MDP_VOLUME || prop == RK_MDP_ENERGY) {
        if (!SetEventDevice(lDeviceId, false)) {
            DH_LOG_VALUE(u"CMicrophoneDeviceManager::GetDevicePropertyAttributes() - SetEventDevice - device ID: ", lDeviceId);
            return E_FAIL;
        }
        if (!m_pMicrophoneControl) {
            DH_LOG_VALUE(u"CMicrophoneDeviceManager::GetDevicePropertyAttributes() - !m_pMicrophoneControl - device ID: ",
                         lDeviceId);
            return E_FAIL;
        }
        m_pMicrophoneControl->GetRange(AUDIO_CONTROL_VOLUME, plDefault, plMin, plMax, plStep);
        return 0;
    }
    // The other known properties have no range. Values outside RK_MDP_PRODUCT_ID..RK_MDP_NC
    // succeed and leave the four outputs untouched.
    if (prop >= RK_MDP_PRODUCT_ID && prop <= RK_MDP_NC) return E_INVALIDARG;
    return 0;
}

LONG CMicrophoneDeviceManager::GetDeviceLONGProperty(LONG lDeviceId, LONG prop, LONG* plValue) {
    if (!HasCore()) return E_FAIL;
    if (plValue == nullptr) return E_INVALIDARG;
    if (IsIdentity(prop)) {
        ULONG ulVid = 0, ulPid = 0, ulRev = 0;
        // The result is not checked, so a failed lookup reads as 0.
        m_pDeviceManager->GetDeviceVidPidRev(lDeviceId, &ulVid, &ulPid, &ulRev);
        *plValue = static_cast<LONG>(prop == RK_MDP_PRODUCT_ID ? ulPid : prop == RK_MDP_VENDOR_ID ? ulVid : ulRev);
        return 0;
    }
    if (prop == RK_MDP_VOLUME || prop == RK_MDP_MUTE) {
        const bool bVolume = prop == RK_MDP_VOLUME;
        if (!SetEventDevice(lDeviceId, false)) {
            DH_LOG_VALUE(bVolume ? u"CMicrophoneDeviceManager::GetDeviceLONGProperty() - RK_MDP_VOLUME failed to SetEventDevice - device ID: "
                                 : u"CMicrophoneDeviceManager::GetDeviceLONGProperty() - RK_MDP_MUTE failed to SetEventDevice - device ID: ",
                         lDeviceId);
            return E_FAIL;
        }
        if (!m_pMicrophoneControl) {
            DH_LOG_VALUE(bVolume ? u"CMicrophoneDeviceManager::GetDeviceLONGProperty() - RK_MDP_VOLUME !m_pMicrophoneControl - device ID: "
                                 : u"CMicrophoneDeviceManager::GetDeviceLONGProperty() - RK_MDP_MUTE !m_pMicrophoneControl - device ID: ",
                         lDeviceId);
            return E_FAIL;
        }
        // A value the control could not read is no value.
        return SUCCEEDED(m_pMicrophoneControl->GetValue(bVolume ? AUDIO_CONTROL_VOLUME : AUDIO_CONTROL_MUTE, plValue))
                   ? 0
                   : E_FAIL;
    }
    // Energy has no readable value here.
    if (prop == RK_MDP_ENERGY) return E_INVALIDARG;
    if (prop == RK_MDP_AEC) {
        // The property must come back exactly LONG-sized; a reply of any other size counts as a
        // failure and leaves *plValue as it was.
        if (FAILED(m_pKsDevManager->QueryPropertySetSupport(lDeviceId, &kEchoCancellationSet))) return E_FAIL;
        LONG lValue = 0;
        ULONG ulSize = sizeof lValue;
        if (FAILED(m_pKsDevManager->GetProperty(lDeviceId, &kEchoCancellationSet, kEchoCancellationProperty, &ulSize,
                                                &lValue)) ||
            ulSize != sizeof lValue)
            return E_FAIL;
        *plValue = lValue;
        return 0;
    }
    if (prop == RK_MDP_NC) {
        LONG lValue = kNoiseCancellationNotAvailable;
        ReadNoiseCancellation(&lValue);
        *plValue = lValue != 0 ? 1 : 0;
        return 0;
    }
    // Properties not handled above succeed without writing *plValue.
    return 0;
}

// Writes volume and mute through the microphone control, AEC through the KS property and NC
// through the stored setting, then broadcasts AEC and NC changes with their registered messages.
// Volume, mute and AEC return 0 even when the underlying write fails; only a missing core, control
// or property set gives E_FAIL.
LONG CMicrophoneDeviceManager::SetDeviceLONGProperty(LONG lDeviceId, LONG prop, LONG lValue) {
    if (!HasCore()) return E_FAIL;
    if (prop == RK_MDP_VOLUME || prop == RK_MDP_MUTE) {
        if (!SetEventDevice(lDeviceId, false) || !m_pMicrophoneControl) return E_FAIL;
        m_pMicrophoneControl->SetValue(prop == RK_MDP_VOLUME ? AUDIO_CONTROL_VOLUME : AUDIO_CONTROL_MUTE, lValue);
        return 0;
    }
    if (prop == RK_MDP_AEC) {
        if (FAILED(m_pKsDevManager->QueryPropertySetSupport(lDeviceId, &kEchoCancellationSet))) return E_FAIL;
        // The AEC change is broadcast only when the KS write succeeded.
        if (SUCCEEDED(m_pKsDevManager->SetProperty(lDeviceId, &kEchoCancellationSet, kEchoCancellationProperty,
                                                   sizeof lValue, &lValue)))
            BroadcastChange(GetRegisteredMessages().uAecChange, lDeviceId, lValue);
        return 0;
    }
    if (prop == RK_MDP_NC) {
        WriteNoiseCancellation(lValue != 0 ? 1 : 0);
        // The broadcast carries lValue as passed, while the stored setting is normalized to 0 or
        // 1: a write of 5 stores 1 and broadcasts 5.
        BroadcastChange(GetRegisteredMessages().uNcChange, lDeviceId, lValue);
        return 0;
    }
    // Identity and energy values cannot be set; unknown properties succeed without effect.
    if (IsIdentity(prop) || prop == RK_MDP_ENERGY) return E_INVALIDARG;
    return 0;
}

// Only volume, mute and energy need the control attached; energy passes true to SetEventDevice,
// while volume and mute pass false. Other non-identity properties succeed without doing anything.
LONG CMicrophoneDeviceManager::EnableDevicePropertyEvents(LONG lDeviceId, LONG prop) {
    if (!HasCore()) return E_FAIL;
    if (IsIdentity(prop)) return E_INVALIDARG;
    if (prop != RK_MDP_VOLUME && prop != RK_MDP_MUTE && prop != RK_MDP_ENERGY) return 0;
    const bool bServed = SetEventDevice(lDeviceId, prop == RK_MDP_ENERGY);
    return bServed && m_pMicrophoneControl ? 0 : E_FAIL;
}

// Only energy events need undoing: recording is released, then the device is attached again with
// false, the value used when volume or mute events are enabled. Negative and other non-identity
// properties succeed without effect.
LONG CMicrophoneDeviceManager::DisableDevicePropertyEvents(LONG lDeviceId, LONG prop) {
    if (!HasCore()) return E_FAIL;
    if (prop < 0) return 0;
    if (IsIdentity(prop)) return E_INVALIDARG;
    if (prop != RK_MDP_ENERGY) return 0;
    ReleaseRecording();
    SetEventDevice(lDeviceId, false);
    return 0;
}

// Takes the wave manager's default microphone and returns the first core microphone whose device
// path IsSameDevicePath matches; *plDeviceId stays 0 on every failure, including when no path
// matches.
LONG CMicrophoneDeviceManager::GetDefaultDevice(LONG* plDeviceId) {
    if (!HasCore()) return E_FAIL;
    if (plDeviceId == nullptr) return E_INVALIDARG;
    *plDeviceId = 0;
    AudioDeviceInfo info{};
    if (!EnsureWaveDeviceManager() || FAILED(m_pWaveDeviceManager->GetDefaultMicrophoneDevice(&info))) return E_FAIL;
    LONG lCount = 0;
    if (FAILED(m_pDeviceManager->GetDeviceCount(DT_MICROPHONE, &lCount))) return E_FAIL;
    for (LONG lIndex = 0; lIndex < lCount; ++lIndex) {
        LONG lDeviceId = 0;
        if (FAILED(m_pDeviceManager->GetDeviceByIndex(DT_MICROPHONE, lIndex, &lDeviceId)) || lDeviceId == 0) continue;
        // A device whose path can't be read into these 260 WCHARs is skipped.
        WCHAR szPath[260] = {};
        DWORD dwCount = 260;
        if (FAILED(m_pDeviceManager->GetDevicePath(lDeviceId, szPath, &dwCount))) continue;
        if (IsSameDevicePath(info.szDevicePath, szPath)) {
            *plDeviceId = lDeviceId;
            return 0;
        }
    }
    return E_FAIL;
}
