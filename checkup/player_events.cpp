// CPlayer: the session's events, from the worker thread to the window and
// back.
#include "checkup/player.h"

#include "platform/sync/synch.h"

// Runs on the pipeline's worker thread. SessionRef gives this call its own reference, so the
// session stays alive even if Shutdown runs on the window's thread meanwhile; a null result means
// there is nothing left to read.
HRESULT CPlayer::Invoke(IMFAsyncResult* pResult) {
    IMFMediaSession* pSession = SessionRef();
    if (!pSession) return S_OK;  // shut down meanwhile
    IMFMediaEvent* pEvent = nullptr;
    MediaEventType meType = MEUnknown;
    HRESULT hr = pSession->EndGetEvent(pResult, &pEvent);
    if (SUCCEEDED(hr)) hr = pEvent->GetType(&meType);
    if (SUCCEEDED(hr)) {
        // After MESessionClosed no further event is requested, which ends the pending request
        // through which player and session hold each other; the signalled m_hCloseEvent ends
        // Shutdown's wait.
        if (meType == MESessionClosed) SetEvent(m_hCloseEvent);
        else hr = pSession->BeginGetEvent(this, nullptr);
    }
    // While Closing nothing is posted, so the window receives no events from a player being shut
    // down.
    if (SUCCEEDED(hr) && m_state != Closing) {
        // The message owns this reference; it comes back if nobody gets it.
        pEvent->AddRef();
        if (!PostMessageW(m_hwndEvent, WM_APP_PLAYER_EVENT, reinterpret_cast<WPARAM>(pEvent), 0)) pEvent->Release();
    }
    // Drops the reference EndGetEvent returned; a posted event lives on through the extra AddRef
    // above.
    if (pEvent) pEvent->Release();
    pSession->Release();
    return S_OK;
}

HRESULT CPlayer::HandleEvent(UINT_PTR pEventPtr, BOOL* pbEnded) {
    if (!pEventPtr) return E_POINTER;
    auto* pUnknown = reinterpret_cast<IUnknown*>(pEventPtr);
    IMFMediaEvent* pEvent = nullptr;
    MediaEventType meType = MEUnknown;
    HRESULT hrStatus = S_OK;
    HRESULT hr = pUnknown->QueryInterface(IMFMediaEvent::kIID, reinterpret_cast<void**>(&pEvent));
    if (SUCCEEDED(hr)) hr = pEvent->GetType(&meType);
    if (SUCCEEDED(hr)) hr = pEvent->GetStatus(&hrStatus);
    // An event carrying a failed status returns that status and is not acted on.
    if (SUCCEEDED(hr) && FAILED(hrStatus)) hr = hrStatus;
    if (SUCCEEDED(hr)) {
        if (meType == MESessionTopologyStatus) {
            UINT32 nStatus = MF_TOPOSTATUS_INVALID;
            hr = pEvent->GetUINT32(MF_EVENT_TOPOLOGY_STATUS, &nStatus);
            // Only the topology's READY status starts playback; other statuses pass through with
            // S_OK.
            if (SUCCEEDED(hr) && nStatus == MF_TOPOSTATUS_READY) hr = StartPlayback();
        } else if (meType == MEEndOfPresentation) {
            m_state = Stopped;
            if (pbEnded) *pbEnded = TRUE;
        }
    }
    if (pEvent) pEvent->Release();
    pUnknown->Release();  // the message's reference
    return hr;
}

HRESULT CPlayer::StartPlayback() {
    IMFMediaSession* pSession = SessionRef();
    if (!pSession) return MF_E_INVALIDREQUEST;
    PROPVARIANT varStart;
    PropVariantInit(&varStart);
    // An empty (VT_EMPTY) start position asks the session to start from the current position.
    const HRESULT hr = pSession->Start(&GUID_NULL, &varStart);
    PropVariantClear(&varStart);
    pSession->Release();
    // The state becomes Started only when the session accepted Start.
    if (SUCCEEDED(hr)) m_state = Started;
    return hr;
}
