// The microphone manager's choice of the device it serves: the control that
// reads and writes its volume and mute, and the recorder whose levels become
// energy events.
#include "devhub/audio/microphone_device_manager.h"
#include "devhub/support/debug_log.h"

// A device ID is looked up afresh on every use: after a renumbering the same
// ID may name another microphone, and after a removal none.
bool CMicrophoneDeviceManager::FindWaveDevice(LONG lDeviceId, AudioDeviceInfo* pInfo, LONG* plWaveIndex) {
    *plWaveIndex = GetDeviceIndexInWave(lDeviceId);
    *pInfo = AudioDeviceInfo{};
    return m_pWaveDeviceManager != nullptr &&
           SUCCEEDED(m_pWaveDeviceManager->GetMicrophoneDevicebyIndex(*plWaveIndex, pInfo));
}

bool CMicrophoneDeviceManager::SetEventDevice(LONG lDeviceId, bool bRestart) {
    if (bRestart) ReleaseRecording();
    AudioDeviceInfo info{};
    LONG lWaveIndex = -1;
    if (!FindWaveDevice(lDeviceId, &info, &lWaveIndex)) {
        if (bRestart)
            DH_LOG_VALUE(u"CMicrophoneDeviceManager::SetEventDevice() - failed to GetMicrophoneDevicebyIndex - lWaveDeviceIndex: ",
                         lWaveIndex);
        else
            DH_LOG(u"CMicrophoneDeviceManager::SetEventDevice() - failed to GetMicrophoneDevicebyIndex");
        // The device served went away or its ID now names nothing: its
        // control stops reporting under an ID that is no longer its own.
        if (lDeviceId == m_lEventDevice) DropEventDevice();
        return false;
    }
    if (bRestart && !StartRecording(lDeviceId, info)) return false;
    if (!bRestart && lDeviceId == m_lEventDevice && m_eventDevicePath == info.szDevicePath) return true;
    if (ConnectControl(lDeviceId, info)) return true;
    // Levels of a device that cannot be served are not wanted either.
    if (bRestart) ReleaseRecording();
    return false;
}

bool CMicrophoneDeviceManager::StartRecording(LONG lDeviceId, AudioDeviceInfo& info) {
    if (m_pVistaAudioManager) m_pVistaAudioManager = GetVistaAudioManager(true);
    if (!EnsureControl()) {
        DH_LOG(u"CMicrophoneDeviceManager::SetEventDevice() - !m_pMicrophoneControl");
        return false;
    }
    m_pWaveDeviceManager->ConnectToMicrophone(&info, &m_pRecorder, TRUE);
    if (m_pRecorder == nullptr) {
        DH_LOG(u"CMicrophoneDeviceManager::SetEventDevice() - ConnectToMicrophone failed");
        return false;
    }
    // Labelled before the first level can arrive.
    m_lRecordingDevice = lDeviceId;
    m_pRecorder->SetEventSink(this, 0);
    return true;
}

// A device whose control could not be connected does not stay the event
// device: the next call tries again and fails again, instead of writing to a
// control connected to nothing and reporting success.
bool CMicrophoneDeviceManager::ConnectControl(LONG lDeviceId, AudioDeviceInfo& info) {
    if (!EnsureControl()) {
        DH_LOG(u"CMicrophoneDeviceManager::SetEventDevice() - !m_pMicrophoneControl");
        DropEventDevice();
        return false;
    }
    m_pMicrophoneControl->Disconnect();
    m_lEventDevice = lDeviceId;
    m_eventDevicePath = info.szDevicePath;
    if (m_pMicrophoneControl->Connect(&info) >= 0) return true;
    DropEventDevice();
    return false;
}

void CMicrophoneDeviceManager::DropEventDevice() {
    if (m_pMicrophoneControl) m_pMicrophoneControl->Disconnect();
    m_lEventDevice = -1;
    m_eventDevicePath.clear();
}
