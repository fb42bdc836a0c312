// The capture thread: waits for packets, copies each into the buffer until
// less than one frame of room is left, then writes the WAVE file, gives
// back its reference and posts the outcome.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "checkup/capture_buffer.h"
#include "checkup/wasapi_capture.h"
#include "checkup/wave_file_writer.h"
#include "platform/avrt/avrt.h"
#include "platform/com/com_runtime.h"
#include "platform/sync/synch.h"

DWORD CWASAPICapture::CaptureThreadProc(LPVOID pContext) {
    return static_cast<CWASAPICapture*>(pContext)->DoCaptureThread();
}

DWORD CWASAPICapture::DoCaptureThread() {
    // Copied first: once the thread's reference is given back, this object
    // may be gone.
    const HWND hNotifyWnd = m_hNotifyWnd;
    WPARAM nCode = kCaptureFailed;
    LPARAM bFull = 0;
    const HRESULT hrCom = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    if (SUCCEEDED(hrCom)) {
        DWORD nTaskIndex = 0;
        const HANDLE hTask = AvSetMmThreadCharacteristicsW(u"Audio", &nTaskIndex);
        const ULONGLONG nBufferBytes =
            CaptureBufferBytes(m_nFrameSize, static_cast<DWORD>(m_nDurationSeconds), m_pMixFormat->nSamplesPerSec);
        BYTE* pBuffer = nBufferBytes ? new (std::nothrow) BYTE[nBufferBytes] : nullptr;
        bool bAbandoned = true;
        // Without a buffer there is nothing to record into: a failure.
        if (pBuffer) nCode = CaptureLoop(pBuffer, nBufferBytes, &bAbandoned);
        if (hTask) AvRevertMmThreadCharacteristics(hTask);
        if (!bAbandoned) {
            bFull = double(m_nBytesCaptured) / double(nBufferBytes) >= 0.95 ? 1 : 0;
            m_dwSaveError = SaveWaveFile(m_strOutputPath.c_str(), *m_pMixFormat, pBuffer, m_nBytesCaptured);
            nCode = m_dwSaveError == ERROR_SUCCESS ? kCaptureDone : kCaptureFailed;
        }
        delete[] pBuffer;
    }
    Release();
    if (SUCCEEDED(hrCom)) CoUninitialize();
    PostMessageW(hNotifyWnd, WM_CAPTURE_COMPLETE, nCode, bFull);
    return 0;
}

WPARAM CWASAPICapture::CaptureLoop(BYTE* pBuffer, ULONGLONG nBufferBytes, bool* pbAbandoned) {
    m_nProgressBufferBytes = nBufferBytes;
    const HANDLE waits[] = {m_hShutdownEvent, m_hStreamSwitchEvent, m_hSamplesReadyEvent};
    ULONGLONG nLastPacket = GetTickCount64();
    while (true) {
        const DWORD nWait = WaitForMultipleObjects(3, waits, FALSE, kCapturePacketTimeoutMs);
        if (nWait == WAIT_OBJECT_0) return m_bClientStartFailed ? kCaptureFailed : kCaptureStopped;
        if (nWait == WAIT_OBJECT_0 + 1) return kCaptureDeviceLost;
        if (nWait == WAIT_OBJECT_0 + 2) {
            const ULONGLONG nBefore = m_nBytesCaptured;
            switch (DrainPackets(pBuffer, nBufferBytes)) {
            case DrainResult::kLost: return kCaptureDeviceLost;
            case DrainResult::kComplete: *pbAbandoned = false; return kCaptureDone;
            case DrainResult::kMore: break;
            }
            if (m_nBytesCaptured != nBefore) nLastPacket = GetTickCount64();
        }
        // Packets that stop coming end the recording: the device went away
        // or its stream died.
        if (GetTickCount64() - nLastPacket >= kCapturePacketTimeoutMs)
            return DeviceGone() ? kCaptureDeviceLost : kCaptureFailed;
    }
}

// Reads every packet the engine holds. Complete once less than one frame of
// room is left; a packet without frames changes nothing.
CWASAPICapture::DrainResult CWASAPICapture::DrainPackets(BYTE* pBuffer, ULONGLONG nBufferBytes) {
    while (true) {
        BYTE* pData = nullptr;
        UINT32 nFrames = 0;
        DWORD dwFlags = 0;
        const HRESULT hr = m_pCaptureClient->GetBuffer(&pData, &nFrames, &dwFlags, nullptr, nullptr);
        if (hr == AUDCLNT_E_DEVICE_INVALIDATED) return DrainResult::kLost;
        if (hr != S_OK) return DrainResult::kMore;  // empty, or a failure to wait out
        const ULONGLONG nRoomFrames = (nBufferBytes - m_nBytesCaptured) / m_nFrameSize;
        const ULONGLONG nCopyFrames = std::min<ULONGLONG>(nFrames, nRoomFrames);
        const bool bSilent = (dwFlags & AUDCLNT_BUFFERFLAGS_SILENT) != 0;
        if (nCopyFrames > 0) {
            BYTE* pTarget = pBuffer + m_nBytesCaptured;
            const size_t nBytes = static_cast<size_t>(nCopyFrames * m_nFrameSize);
            if (bSilent) std::memset(pTarget, 0, nBytes);
            else std::memcpy(pTarget, pData, nBytes);
            m_nBytesCaptured += nBytes;
        }
        NoteProgress(pData, nFrames, bSilent);
        m_pCaptureClient->ReleaseBuffer(nFrames);
        if (nBufferBytes - m_nBytesCaptured < m_nFrameSize) return DrainResult::kComplete;
    }
}

namespace {

bool IsFloatFormat(const WAVEFORMATEX& format) {
    if (format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT) return true;
    return format.wFormatTag == WAVE_FORMAT_EXTENSIBLE && format.cbSize >= 22 &&
           reinterpret_cast<const WAVEFORMATEXTENSIBLE&>(format).SubFormat == KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
}

}  // namespace

void CWASAPICapture::NoteProgress(const BYTE* pData, UINT32 nFrames, bool bSilent) {
    m_nProgressBytes = m_nBytesCaptured;
    if (nFrames == 0) return;
    float fPeak = 0.0f;
    const size_t nSamples = size_t(nFrames) * m_pMixFormat->nChannels;
    if (!bSilent && IsFloatFormat(*m_pMixFormat) && m_pMixFormat->wBitsPerSample == 32) {
        for (size_t i = 0; i < nSamples; ++i) {
            float fSample;
            std::memcpy(&fSample, pData + i * 4, 4);
            fPeak = std::max(fPeak, std::fabs(fSample));
        }
    }
    m_fProgressPeak = std::min(fPeak, 1.0f);
}

bool CWASAPICapture::DeviceGone() {
    DWORD dwState = 0;
    UINT32 nPadding = 0;
    return m_pAudioClient->GetCurrentPadding(&nPadding) == AUDCLNT_E_DEVICE_INVALIDATED ||
           FAILED(m_pEndpoint->GetState(&dwState)) || dwState != DEVICE_STATE_ACTIVE;
}
