/*
 * A wave-input recorder. Connect picks a wave index and, when asked to start, runs a worker that
 * creates a hidden window, opens the device with window callbacks, queues buffers on the open
 * message, and turns each full buffer into a numbered block for the attached renderers and a level
 * event for the sink, then queues the buffer again. Deliveries and the renderer list share
 * m_mutex. The object is deleted when the last life hold goes: one is dropped by the last Release
 * after Close, one by the worker when its body returns. Volume and mute are served from the mixer
 * opened after the worker started.
 */
#include "devhub/audio/microphone_device.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "devhub/audio/block_level.h"
#include "devhub/audio/microphone_control.h"
#include "devhub/audio/wave_device_enumeration.h"
#include "devhub/audio/wave_worker_steps.h"
#include "platform/sync/synch.h"
#include "platform/windows/winuser.h"

namespace {

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr int COLOR_BTNFACE = 15;
// Window::Create turns the colour index into the class brush as index plus one.
constexpr HiddenWindowClass kWindowClass{u"audio_recorder_wnd_proc2", CS_HREDRAW | CS_VREDRAW, COLOR_BTNFACE};
// Connect waits this long for the worker to report the device started or failed.
constexpr DWORD kStartWaitMs = 5000;
constexpr DWORD kIdleWaitMs = 20;

}  // namespace

// Returns the recorder holding one reference, or null when allocation fails.
CMicrophoneDevice* CMicrophoneDevice::Create() {
    auto* pRecorder = new (std::nothrow) CMicrophoneDevice;
    if (pRecorder != nullptr) pRecorder->AddRef();
    return pRecorder;
}

// 16000 samples of 2 bytes make 32000 bytes a second; each frame is 2 bytes. The format is used at
// the next waveInOpen, and the index -1 marks no device yet.
CMicrophoneDevice::CMicrophoneDevice() {
    m_format.wFormatTag = WAVE_FORMAT_PCM;
    m_format.nChannels = 1;
    m_format.nSamplesPerSec = 16000;
    m_format.nAvgBytesPerSec = 32000;
    m_format.nBlockAlign = 2;
    m_format.wBitsPerSample = 16;
    m_format.cbSize = 0;
    m_deviceInfo.lWaveIndex = -1;
}

CMicrophoneDevice::~CMicrophoneDevice() {
    std::vector<IAudioMediaStreamRenderer*> renderers;
    {
        std::lock_guard lock(m_mutex);
        // The list is taken out under the lock and the renderers are called without it.
        renderers.swap(m_renderers);
    }
    // Outside the lock: a renderer's release may come back to this source.
    for (IAudioMediaStreamRenderer* pRenderer : renderers) {
        pRenderer->DetachSource(this);
        pRenderer->Release();
    }
    // The window goes before the buffers, so no more wave messages reach this object.
    m_window.Destroy();
    FreeBuffers();
}

ULONG CMicrophoneDevice::AddRef() { return static_cast<ULONG>(++m_lRefs); }

// The count never goes below zero: a Release at zero returns 0 and does nothing. A worker still
// running after Close keeps its own hold, so the object outlives this call until the worker ends.
ULONG CMicrophoneDevice::Release() {
    LONG lRefs = m_lRefs.load();
    do {
        if (lRefs <= 0) return 0;
    } while (!m_lRefs.compare_exchange_weak(lRefs, lRefs - 1));
    if (lRefs - 1 > 0) return static_cast<ULONG>(lRefs - 1);
    Close();
    DropLifeHold();
    return 0;
}

void CMicrophoneDevice::DropLifeHold() {
    if (--m_nLifeHolds == 0) delete this;
}

// The same renderer may be added twice; each addition takes a reference and needs its own
// RemoveRenderer, which takes out the first match. The push comes first, so a failed allocation
// leaves the renderer untouched.
LONG CMicrophoneDevice::AddRenderer(IAudioMediaStreamRenderer* pRenderer) {
    if (pRenderer == nullptr) return E_FAIL;
    std::lock_guard lock(m_mutex);
    try {
        m_renderers.push_back(pRenderer);
    } catch (const std::bad_alloc&) {
        return E_FAIL;
    }
    pRenderer->AddRef();
    // Called holding m_mutex, the source-before-renderer order the stream's callers keep.
    pRenderer->AttachSource(this);
    return 0;
}

LONG CMicrophoneDevice::RemoveRenderer(IAudioMediaStreamRenderer* pRenderer) {
    if (pRenderer == nullptr) return E_FAIL;
    {
        std::lock_guard lock(m_mutex);
        auto found = std::find(m_renderers.begin(), m_renderers.end(), pRenderer);
        // A renderer not attached is no error.
        if (found == m_renderers.end()) return 0;
        m_renderers.erase(found);
    }
    // Outside the lock: the renderer lets go of this source there, and
    // releasing the renderer may be its last reference.
    pRenderer->DetachSource(this);
    pRenderer->Release();
    return 0;
}

// Taken under m_mutex because Deliver reads the sink and context under it on the worker.
LONG CMicrophoneDevice::SetEventSink(IAudioMediaStreamEvent* pSink, LONG lContext) {
    std::lock_guard lock(m_mutex);
    m_pSink = pSink;
    m_lContext = lContext;
    return 0;
}

LONG CMicrophoneDevice::GetEventSink(IAudioMediaStreamEvent** ppSink) {
    if (ppSink == nullptr) return E_FAIL;
    std::lock_guard lock(m_mutex);
    *ppSink = m_pSink;
    return 0;
}

LONG CMicrophoneDevice::GetDeviceInfo(AudioDeviceInfo* pInfo) {
    if (pInfo == nullptr) return E_FAIL;
    std::lock_guard lock(m_mutex);
    *pInfo = m_deviceInfo;
    return 0;
}

LONG CMicrophoneDevice::GetCapabilities(LONG* plCapabilities) {
    if (plCapabilities == nullptr) return E_FAIL;
    *plCapabilities = 3;
    return 0;
}

// Every type gets the same range.
LONG CMicrophoneDevice::GetRange(LONG, LONG* plDefault, LONG* plMinimum, LONG* plMaximum, LONG* plStep) {
    FillVolumeRange(plDefault, plMinimum, plMaximum, plStep);
    return 0;
}

bool CMicrophoneDevice::ReadVolume(LONG* plVolume) {
    DWORD dwRaw = 0;
    if (!m_bHasVolume || !ReadMixerValue(m_hMixer, m_volume.dwControlId, &dwRaw)) return false;
    *plVolume = MixerToVolume(dwRaw, m_volume.dwMinimum, m_volume.dwMaximum);
    return true;
}

bool CMicrophoneDevice::ReadMute(LONG* plMute) {
    DWORD dwRaw = 0;
    if (m_lMuteControlId == -1 || !ReadMixerValue(m_hMixer, static_cast<DWORD>(m_lMuteControlId), &dwRaw)) return false;
    *plMute = dwRaw != 0 ? 1 : 0;
    return true;
}

LONG CMicrophoneDevice::GetValue(LONG lType, LONG* plValue) {
    if (plValue == nullptr) return E_FAIL;
    if (lType == AUDIO_CONTROL_VOLUME) return ReadVolume(plValue) ? 0 : E_FAIL;
    if (lType == AUDIO_CONTROL_MUTE) return ReadMute(plValue) ? 0 : E_FAIL;
    // An unknown type succeeds and leaves *plValue unchanged.
    return 0;
}

LONG CMicrophoneDevice::SetValue(LONG lType, LONG lValue) {
    if (lType == AUDIO_CONTROL_VOLUME) {
        // Without a volume control the write is skipped and still returns 0, unlike mute.
        if (m_bHasVolume) WriteMixerValue(m_hMixer, m_volume.dwControlId, VolumeToMixer(lValue, m_volume.dwMinimum, m_volume.dwMaximum));
        return 0;
    }
    if (lType == AUDIO_CONTROL_MUTE) {
        if (m_lMuteControlId == -1) return E_FAIL;
        // While this is nonzero, OnData zeroes each captured buffer, so delivered blocks are
        // silent whatever the mixer does.
        m_lLastMuteWritten = lValue;
        WriteMixerValue(m_hMixer, static_cast<DWORD>(m_lMuteControlId), lValue != 0 ? 1 : 0);
    }
    return 0;
}

LONG CMicrophoneDevice::IsSupported(LONG lType, LONG* plSupported) {
    if (plSupported != nullptr && lType == AUDIO_CONTROL_MUTE) *plSupported = m_lMuteControlId != -1 ? 1 : 0;
    return 0;
}

LONG CMicrophoneDevice::SetFormat(const WAVEFORMATEX* pFormat) {
    if (pFormat == nullptr) return E_FAIL;
    m_format = *pFormat;
    return 0;
}

LONG CMicrophoneDevice::GetFormat(WAVEFORMATEX* pFormat) {
    if (pFormat == nullptr) return E_FAIL;
    *pFormat = m_format;
    return 0;
}

LONG CMicrophoneDevice::GetDeviceCount(LONG* plCount) {
    if (plCount == nullptr) return E_FAIL;
    *plCount = GetWaveDeviceCount(WaveFlow::kInput);
    return 0;
}

LONG CMicrophoneDevice::GetDeviceByIndex(LONG lIndex, AudioDeviceInfo* pInfo) {
    return GetWaveDeviceByIndex(WaveFlow::kInput, lIndex, pInfo);
}

LONG CMicrophoneDevice::Connect(const AudioDeviceInfo* pInfo, LONG lReserved, BOOL bStart) {
    m_lReserved = lReserved;
    LONG lIndex = 0;
    if (pInfo != nullptr) {
        // The device path is tried first; only when it finds no index is the record's own index
        // used. A null record selects index 0.
        lIndex = FindWaveIndexByPath(WaveFlow::kInput, pInfo->szDevicePath);
        if (lIndex < 0) lIndex = pInfo->lWaveIndex;
        // The name is cut to at most 259 characters.
        m_deviceName.assign(pInfo->szName, std::min<size_t>(std::char_traits<char16_t>::length(pInfo->szName), 259));
    }
    m_lWaveIndex = lIndex;
    if (bStart) {
        // False means the earlier worker did not end within kStopTimeoutMs.
        if (!StopWorker()) return E_FAIL;  // the earlier worker still runs: never a second beside it
        {
            std::lock_guard lock(m_mutex);
            m_bOpened = false;  // the new worker's device queues its buffers anew
            m_lQueued = 0;
        }
        m_hStartEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        m_pThread = m_hStartEvent != nullptr ? CXThread::Create() : nullptr;
        // Taken before Start so the worker's drop can never delete the object early; taken back
        // when the start fails.
        ++m_nLifeHolds;  // the worker's, dropped when its body has returned
        if (!m_pThread || FAILED(m_pThread->Start(&CMicrophoneDevice::WorkerBody, this))) {
            --m_nLifeHolds;
            m_pThread.reset();
            if (m_hStartEvent != nullptr) CloseHandle(m_hStartEvent);
            m_hStartEvent = nullptr;
            Close();
            return E_FAIL;
        }
        // On a timeout m_bRunning is still false and the recorder is closed.
        WaitForSingleObject(m_hStartEvent, kStartWaitMs);
        CloseHandle(m_hStartEvent);
        m_hStartEvent = nullptr;
        if (!m_bRunning) {
            Close();
            return E_FAIL;
        }
        // The mixer is found through the wave handle the worker opened; without a started worker
        // no mixer is opened here.
        if (OpenMixerFor(reinterpret_cast<UINT_PTR>(m_hWaveIn), MIXER_OBJECTF_HWAVEIN, m_hWorkerWindow.load(), &m_hMixer))
            FindMixerControls();
    }
    LONG lValue = 0;
    // Records the current values as the last known ones; a failed read leaves them as they were.
    if (ReadVolume(&lValue)) m_lLastVolume = lValue;
    if (m_lMuteControlId != -1 && ReadMute(&lValue)) m_lLastMute = lValue;
    return 0;
}

// Only microphone lines are asked for a volume; without one, the recording
// destination's own controls.
void CMicrophoneDevice::FindMixerControls() {
    MIXERLINEW destination{};
    if (!FindMixerLine(m_hMixer, MIXERLINE_COMPONENTTYPE_DST_WAVEIN, &destination)) return;
    for (DWORD dwSource = 0; dwSource < destination.cConnections; ++dwSource) {
        MIXERLINEW source{};
        if (!GetMixerSourceLine(m_hMixer, destination.dwDestination, dwSource, &source) ||
            source.dwComponentType != MIXERLINE_COMPONENTTYPE_SRC_MICROPHONE || source.cControls == 0)
            continue;
        // A later microphone line without a mute control can replace the volume found on an
        // earlier one; the search stops at the first line with a mute control.
        if (FindMixerControl(m_hMixer, source.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &m_volume)) m_bHasVolume = true;
        MixerControlInfo mute;
        if (FindMixerControl(m_hMixer, source.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE, &mute)) {
            m_lMuteControlId = static_cast<LONG>(mute.dwControlId);
            return;
        }
    }
    // Reached when no microphone line had a mute control: the destination's volume, if any,
    // replaces one found on a source.
    if (!FindMixerControl(m_hMixer, destination.dwLineID, MIXERCONTROL_CONTROLTYPE_VOLUME, &m_volume)) return;
    m_bHasVolume = true;
    MixerControlInfo mute;
    if (FindMixerControl(m_hMixer, destination.dwLineID, MIXERCONTROL_CONTROLTYPE_MUTE, &mute))
        m_lMuteControlId = static_cast<LONG>(mute.dwControlId);
}

bool CMicrophoneDevice::StopWorker() { return StopWaveWorker(m_pThread, kStopTimeoutMs); }

// Marking stopped and posting the stop message makes the worker reset the device and leave its
// loop; StopWorker then waits for it.
bool CMicrophoneDevice::Close() {
    if (m_hMixer != nullptr) mixerClose(m_hMixer);
    m_hMixer = nullptr;
    m_bHasVolume = false;
    m_lMuteControlId = -1;
    m_bStopped = true;
    if (HWND hWnd = m_hWorkerWindow.load()) PostMessageW(hWnd, kStopMessage, 0, 0);
    const bool bEnded = StopWorker();
    // A worker that did not end keeps its own hold and its state; it finds
    // the recorder stopped and ends by itself.
    if (bEnded) {
        std::lock_guard lock(m_mutex);
        m_bOpened = false;
        m_lQueued = 0;
    }
    return bEnded;
}

// The life hold is dropped last because it may delete the recorder; the buffers are freed only
// once the device was closed.
DWORD CMicrophoneDevice::WorkerBody(CXThread*, CXThread*, void* pUser) {
    auto* pRecorder = static_cast<CMicrophoneDevice*>(pUser);
    const DWORD dwResult = pRecorder->ThreadMain();
    pRecorder->FreeBuffers();
    pRecorder->DropLifeHold();
    return dwResult;
}

DWORD CMicrophoneDevice::ThreadMain() {
    // Signalling the start event lets Connect return at once instead of waiting 5 s.
    auto fail = [this] {
        m_bRunning = false;
        SetEvent(m_hStartEvent);
        return static_cast<DWORD>(E_FAIL);
    };
    // Created on the worker so the wave callbacks land in this thread's queue.
    if (!m_window.Create(kWindowClass, 0, u"", 0, 0, 0, 0)) return fail();
    const HWND hWnd = m_window.GetHwnd();
    // Published so Close can post the stop message from another thread.
    m_hWorkerWindow = hWnd;
    auto end_window = [this] {
        m_hWorkerWindow = nullptr;
        m_window.Destroy();
    };
    // A "not found" -1 would open the default device instead.
    if (m_lWaveIndex < 0 || waveInOpen(&m_hWaveIn, static_cast<UINT>(m_lWaveIndex), &m_format,
                                       reinterpret_cast<DWORD_PTR>(hWnd), 0, CALLBACK_WINDOW) != MMSYSERR_NOERROR ||
        m_hWaveIn == nullptr) {
        m_hWaveIn = nullptr;
        end_window();
        return fail();
    }
    MSG msg{};
    while (!m_bOpened && PeekMessageW(&msg, hWnd, 0, 0, PM_REMOVE) && msg.message != WM_QUIT) DispatchMessageW(&msg);
    m_bStopped = false;
    {
        AudioDeviceInfo info{};
        const HRESULT hr = GetWaveDeviceByIndex(WaveFlow::kInput, m_lWaveIndex, &info);
        std::lock_guard lock(m_mutex);
        if (SUCCEEDED(hr)) m_deviceInfo = info;
    }
    // On a failed start, the reset returns every queued buffer and the pump waits up to 1 s for
    // them before closing.
    if (waveInStart(m_hWaveIn) != MMSYSERR_NOERROR) {
        m_bStopped = true;
        waveInReset(m_hWaveIn);
        PumpWhileQueued(1000);
        waveInClose(m_hWaveIn);
        m_hWaveIn = nullptr;
        end_window();
        return fail();
    }
    // Set before the event, so Connect sees it true once it wakes.
    m_bRunning = true;
    SetEvent(m_hStartEvent);
    const HANDLE hStop = m_pThread ? m_pThread->GetStopEvent() : nullptr;
    bool bLoop = true;
    // The loop ends on the stop message, the stop event, the close message clearing the handle, or
    // m_bStopped.
    while (bLoop && m_hWaveIn != nullptr && !m_bStopped) {
        if (PeekMessageW(&msg, hWnd, 0, 0, PM_REMOVE)) {
            if (msg.message == kStopMessage) {
                waveInReset(m_hWaveIn);
                PumpWhileQueued(2000);
                break;
            }
            DispatchMessageW(&msg);
            continue;
        }
        // Wakes for the next message at once, for a stop within 20 ms.
        const DWORD dwWoke = MsgWaitForMultipleObjects(1, &hStop, FALSE, kIdleWaitMs, QS_ALLINPUT);
        // WAIT_OBJECT_0 is the stop event; a message or the 20 ms timeout loops again.
        bLoop = dwWoke != WAIT_OBJECT_0;
    }
    // Set before the reset, so the buffers it returns are neither delivered nor queued again.
    m_bStopped = true;
    if (m_hWaveIn != nullptr) {
        waveInReset(m_hWaveIn);
        PumpWhileQueued(1000);
        waveInClose(m_hWaveIn);
        m_hWaveIn = nullptr;
    }
    end_window();
    m_bRunning = false;
    return 0;
}

void CMicrophoneDevice::PumpWhileQueued(DWORD dwTimeoutMs) {
    ::PumpWhileQueued(m_window.GetHwnd(), m_mutex, m_lQueued, dwTimeoutMs);
}

LRESULT CMicrophoneDevice::RecorderWindow::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    switch (uMsg) {
        case MM_WIM_OPEN: m_recorder.OnOpen(); return 0;
        // Clearing the handle ends the worker's loop.
        case MM_WIM_CLOSE: m_recorder.m_hWaveIn = nullptr; return 0;
        case MM_WIM_DATA: m_recorder.OnData(reinterpret_cast<WAVEHDR*>(lParam)); return 0;
        default: return DefWindowProcW(hWnd, uMsg, wParam, lParam);
    }
}

// The header is reset before each prepare; only buffers actually added raise m_lQueued, and a
// failed add is unprepared again.
bool CMicrophoneDevice::QueueBuffer(Buffer& buffer) {
    buffer.header.dwBufferLength = kBufferBytes;
    buffer.header.dwBytesRecorded = 0;
    buffer.header.dwFlags = 0;
    if (waveInPrepareHeader(m_hWaveIn, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) return false;
    if (waveInAddBuffer(m_hWaveIn, &buffer.header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR) {
        waveInUnprepareHeader(m_hWaveIn, &buffer.header, sizeof(WAVEHDR));
        return false;
    }
    ++m_lQueued;
    return true;
}

void CMicrophoneDevice::OnOpen() {
    std::lock_guard lock(m_mutex);
    if (m_bOpened || m_hWaveIn == nullptr) return;
    m_bOpened = true;
    // Buffers are made once and reused by later opens; dwUser points back at the Buffer so OnData
    // finds it from the header.
    if (m_buffers.empty()) {
        try {
            for (size_t i = 0; i < kBufferCount; ++i) {
                auto buffer = std::make_unique<Buffer>();
                buffer->data.assign(kBufferBytes, 0);
                buffer->header.lpData = reinterpret_cast<char*>(buffer->data.data());
                buffer->header.dwUser = reinterpret_cast<DWORD_PTR>(buffer.get());
                m_buffers.push_back(std::move(buffer));
            }
        } catch (const std::bad_alloc&) {
            m_buffers.clear();
            return;
        }
    }
    m_lQueued = 0;
    for (auto& buffer : m_buffers) QueueBuffer(*buffer);
}

void CMicrophoneDevice::OnData(WAVEHDR* pHeader) {
    std::lock_guard lock(m_mutex);
    // A null header resets the queued count.
    if (pHeader == nullptr) {
        m_lQueued = 0;
        return;
    }
    auto* pBuffer = reinterpret_cast<Buffer*>(pHeader->dwUser);
    // Headers that are not one of this recorder's buffers are ignored.
    const bool bOurs = std::any_of(m_buffers.begin(), m_buffers.end(), [&](const auto& b) { return b.get() == pBuffer; });
    if (m_hWaveIn == nullptr || !bOurs) return;
    pBuffer->dwStamp = timeGetTime();
    waveInUnprepareHeader(m_hWaveIn, pHeader, sizeof(WAVEHDR));
    --m_lQueued;
    if (m_lLastMuteWritten != 0) std::fill(pBuffer->data.begin(), pBuffer->data.end(), BYTE{0});
    // Only full buffers marked done are delivered, and only while running.
    if (pHeader->dwBytesRecorded == kBufferBytes && (pHeader->dwFlags & WHDR_DONE) && !m_bStopped) Deliver(*pBuffer);
    // Short blocks are not delivered, but the buffer goes back while the
    // recorder runs, so capture goes on.
    if (!m_bStopped) QueueBuffer(*pBuffer);
}

void CMicrophoneDevice::Deliver(Buffer& buffer) {
    AudioSampleFormat format{};
    format.wSize = sizeof(AudioSampleFormat);
    format.wBitsPerSample = 16;
    // The sample count is bytes over 2, for 16-bit mono.
    format.wSamples = static_cast<WORD>(buffer.header.dwBytesRecorded / 2);
    // The sequence counts delivered blocks only, so a short block skipped leaves no break in the
    // numbering.
    format.dwSequence = m_dwSequence++;
    format.dwSampleRate = 16000;
    AudioSample sample{};
    sample.bVersion = 1;
    sample.pFormat = &format;
    sample.pData = buffer.data.data();
    // Runs under m_mutex from OnData; each renderer gets the block only for the length of its
    // call.
    for (IAudioMediaStreamRenderer* pRenderer : m_renderers)
        if (pRenderer != nullptr) pRenderer->RenderSample(&sample);
    if (m_pSink == nullptr) return;
    // The counter runs 0 to 9, so blocks 0, 10, 20 and so on recompute the level and the nine
    // between repeat it. The copy gives BlockLevel aligned 16-bit samples.
    if (m_nLevelCounter == 0) {
        std::vector<std::int16_t> samples(format.wSamples);
        std::memcpy(samples.data(), buffer.data.data(), samples.size() * sizeof(std::int16_t));
        m_lLevel = BlockLevel(samples.data(), samples.size());
    }
    if (++m_nLevelCounter > 9) m_nLevelCounter = 0;
    m_pSink->OnMediaStreamEvent(AUDIO_EVENT_MICROPHONE_LEVEL, &sample, m_lLevel, 0, m_lContext);
}

// Called by the worker after ThreadMain and by the destructor.
void CMicrophoneDevice::FreeBuffers() {
    std::lock_guard lock(m_mutex);
    // Never while the device holds one: the worker closed the device first.
    if (m_hWaveIn == nullptr) m_buffers.clear();
}
