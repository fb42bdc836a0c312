#include "checkup/speakerphone_audio.h"

#include <new>

#include "checkup/audio_endpoint_lookup.h"

CSpeakerPhoneAudio::~CSpeakerPhoneAudio() {
    StopRecording();
    // A player still playing is paused first, so that it falls silent at once.
    if (m_pPlayer && m_pPlayer->GetState() == Started && m_pPlayer->HasSessionAndSource()) m_pPlayer->Pause();
    ReleasePlayer();
}

BOOL CSpeakerPhoneAudio::PlayFile(ULONG nProductId, HWND hWnd, const wstring16& strPath) {
    wstring16 strEndpointId;
    if (!FindRenderEndpointId(nProductId, strEndpointId) || strEndpointId.empty()) return FALSE;
    ReleasePlayer();
    // Events the old player posted and nobody handled yet go with it: the
    // new player must not take the old one's end for its own.
    MSG msg{};
    while (hWnd && PeekMessageW(&msg, hWnd, WM_APP_PLAYER_EVENT, WM_APP_PLAYER_EVENT, PM_REMOVE))
        if (msg.wParam) reinterpret_cast<IUnknown*>(msg.wParam)->Release();
    CPlayer::CreateInstance(hWnd, hWnd, &m_pPlayer);
    return m_pPlayer && SUCCEEDED(m_pPlayer->OpenURL(strPath.c_str(), strEndpointId.c_str())) ? TRUE : FALSE;
}

BOOL CSpeakerPhoneAudio::Record(ULONG nProductId, HWND hWnd, const wstring16& strPath) {
    IMMDevice* pEndpoint = nullptr;
    if (!FindCaptureEndpoint(nProductId, &pEndpoint)) return FALSE;
    StopRecording();
    m_pCapture = new (std::nothrow) CWASAPICapture(pEndpoint);
    pEndpoint->Release();
    if (!m_pCapture) return FALSE;
    if (m_pCapture->Initialize()) m_pCapture->Start(strPath, hWnd);
    return m_pCapture->HasCaptureThread() ? TRUE : FALSE;
}

void CSpeakerPhoneAudio::StopRecording() {
    if (!m_pCapture) return;
    m_pCapture->Stop();
    m_pCapture->Release();
    m_pCapture = nullptr;
}

// Shutdown closes the session, gives back the player's start of the media
// pipeline and its handles, exactly once; Release then frees it.
void CSpeakerPhoneAudio::ReleasePlayer() {
    if (!m_pPlayer) return;
    m_pPlayer->Shutdown();
    m_pPlayer->Release();
    m_pPlayer = nullptr;
}

bool CSpeakerPhoneAudio::RecordingProgress(CaptureProgress* pProgress) const {
    if (!m_pCapture || !pProgress) return false;
    *pProgress = m_pCapture->GetProgress();
    return true;
}
