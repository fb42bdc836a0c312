// CPlayer: creation, opening a file into a topology, and shutting down.
// The event side is in player_events.cpp.
#include "checkup/player.h"

#include <new>
#include <utility>

#include "platform/sync/synch.h"

namespace {

template <typename T>
void SafeRelease(T*& p) {
    // Releases and nulls in one step, so a pointer released on one path is never released again on
    // a later one.
    if (p) p->Release();
    p = nullptr;
}

}  // namespace

HRESULT CPlayer::CreateInstance(HWND hVideo, HWND hEvent, CPlayer** ppPlayer) {
    // Cleared before anything can fail, so callers see null on every error.
    if (!ppPlayer) return E_POINTER;
    *ppPlayer = nullptr;
    CPlayer* pPlayer = new (std::nothrow) CPlayer(hVideo, hEvent);
    if (!pPlayer) return E_OUTOFMEMORY;
    const HRESULT hr = pPlayer->Initialize();
    if (SUCCEEDED(hr)) {
        *ppPlayer = pPlayer;
        // The caller's reference is taken before the Release below. A successful player therefore
        // survives, while for a failed one that Release is the last.
        pPlayer->AddRef();
    }
    // A player that failed goes at once.
    pPlayer->Release();
    return hr;
}

CPlayer::CPlayer(HWND hVideo, HWND hEvent) : m_hwndVideo(hVideo), m_hwndEvent(hEvent) {}

CPlayer::~CPlayer() {
    // Shutdown closes the session and ends the pipeline first. The close event that CloseSession
    // waits on is freed only afterwards.
    Shutdown();
    if (m_hCloseEvent) CloseHandle(m_hCloseEvent);
}

HRESULT CPlayer::QueryInterface(REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (riid != IID_IUnknown && riid != IMFAsyncCallback::kIID) return E_NOINTERFACE;
    *ppv = static_cast<IMFAsyncCallback*>(this);
    AddRef();
    return S_OK;
}

ULONG CPlayer::AddRef() { return static_cast<ULONG>(++m_nRefCount); }

ULONG CPlayer::Release() {
    // The count is kept in a local because no member may be read after delete this.
    const LONG nCount = --m_nRefCount;
    if (nCount == 0) delete this;
    return static_cast<ULONG>(nCount);
}

HRESULT CPlayer::Initialize() {
    if (m_hCloseEvent) return MF_E_ALREADY_INITIALIZED;
    HRESULT hr = MFStartup(MF_VERSION, MFSTARTUP_FULL);
    if (FAILED(hr)) return hr;
    // Set straight after startup, so Shutdown pairs MFShutdown with it even when creating the
    // event then fails.
    m_bPipelineStarted = true;
    m_hCloseEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!m_hCloseEvent) {
        // A failure that left no error number is still a failure.
        const DWORD nError = GetLastError();
        return nError != ERROR_SUCCESS ? HRESULT_FROM_WIN32(nError) : E_FAIL;
    }
    return S_OK;
}

bool CPlayer::HasSessionAndSource() const {
    // The mutex pairs with CreateSession, CreateMediaSource and CloseSession, which swap these
    // pointers.
    std::lock_guard lock(m_sessionMutex);
    return m_pSession != nullptr && m_pSource != nullptr;
}

IMFMediaSession* CPlayer::SessionRef() {
    std::lock_guard lock(m_sessionMutex);
    // The caller gets its own reference and must Release it. The session then survives
    // CloseSession clearing the member while it is still in use.
    if (m_pSession) m_pSession->AddRef();
    return m_pSession;
}

HRESULT CPlayer::OpenURL(LPCWSTR sURL, LPCWSTR sEndpointId) {
    // Stored first because CreateOutputNode reads it for the audio renderer. A null ID is stored
    // as an empty string.
    m_strEndpointId = sEndpointId ? sEndpointId : u"";
    IMFPresentationDescriptor* pSourcePD = nullptr;
    IMFTopology* pTopology = nullptr;
    HRESULT hr = CreateSession();
    if (SUCCEEDED(hr)) hr = CreateMediaSource(sURL);
    if (SUCCEEDED(hr)) hr = m_pSource->CreatePresentationDescriptor(&pSourcePD);
    if (SUCCEEDED(hr)) hr = CreateTopology(pSourcePD, &pTopology);
    if (SUCCEEDED(hr)) hr = m_pSession->SetTopology(0, pTopology);
    // On any failure the player reads Closed, but a session already created stays until the next
    // CloseSession.
    m_state = SUCCEEDED(hr) ? OpenPending : Closed;
    SafeRelease(pSourcePD);
    SafeRelease(pTopology);
    return hr;
}

HRESULT CPlayer::CreateSession() {
    // An earlier session goes completely, source and all.
    CloseSession();
    IMFMediaSession* pSession = nullptr;
    HRESULT hr = MFCreateMediaSession(nullptr, &pSession);
    if (FAILED(hr)) return hr;
    {
        std::lock_guard lock(m_sessionMutex);
        m_pSession = pSession;
    }
    m_state = Ready;
    return pSession->BeginGetEvent(this, nullptr);
}

HRESULT CPlayer::CreateMediaSource(LPCWSTR sURL) {
    IMFSourceResolver* pSourceResolver = nullptr;
    IUnknown* pSource = nullptr;
    MF_OBJECT_TYPE objectType = MF_OBJECT_INVALID;
    HRESULT hr = MFCreateSourceResolver(&pSourceResolver);
    if (SUCCEEDED(hr))
        hr = pSourceResolver->CreateObjectFromURL(sURL, MF_RESOLUTION_MEDIASOURCE, nullptr, &objectType, &pSource);
    if (SUCCEEDED(hr)) {
        IMFMediaSource* pMediaSource = nullptr;
        // The resolver hands back IUnknown. Only an object that is an IMFMediaSource replaces the
        // current source.
        hr = pSource->QueryInterface(IMFMediaSource::kIID, reinterpret_cast<void**>(&pMediaSource));
        if (SUCCEEDED(hr)) {
            std::lock_guard lock(m_sessionMutex);
            SafeRelease(m_pSource);
            m_pSource = pMediaSource;
        }
    }
    SafeRelease(pSourceResolver);
    SafeRelease(pSource);
    return hr;
}

HRESULT CPlayer::CreateTopology(IMFPresentationDescriptor* pPD, IMFTopology** ppTopology) {
    IMFTopology* pTopology = nullptr;
    DWORD cSourceStreams = 0;
    HRESULT hr = MFCreateTopology(&pTopology);
    if (SUCCEEDED(hr)) hr = pPD->GetStreamDescriptorCount(&cSourceStreams);
    // One branch per stream descriptor; the loop stops at the first failure.
    for (DWORD i = 0; SUCCEEDED(hr) && i < cSourceStreams; ++i) hr = AddBranchToPartialTopology(pTopology, pPD, i);
    if (SUCCEEDED(hr)) {
        *ppTopology = pTopology;
        pTopology = nullptr;
    }
    SafeRelease(pTopology);
    return hr;
}

HRESULT CPlayer::AddBranchToPartialTopology(IMFTopology* pTopology, IMFPresentationDescriptor* pPD, DWORD iStream) {
    IMFStreamDescriptor* pSD = nullptr;
    IMFTopologyNode* pSourceNode = nullptr;
    IMFTopologyNode* pOutputNode = nullptr;
    BOOL fSelected = FALSE;
    HRESULT hr = pPD->GetStreamDescriptorByIndex(iStream, &fSelected, &pSD);
    // An unselected stream gets no nodes and counts as success.
    if (SUCCEEDED(hr) && fSelected) {
        hr = MFCreateTopologyNode(MF_TOPOLOGY_SOURCESTREAM_NODE, &pSourceNode);
        if (SUCCEEDED(hr)) hr = pSourceNode->SetUnknown(MF_TOPONODE_SOURCE, m_pSource);
        if (SUCCEEDED(hr)) hr = pSourceNode->SetUnknown(MF_TOPONODE_PRESENTATION_DESCRIPTOR, pPD);
        if (SUCCEEDED(hr)) hr = pSourceNode->SetUnknown(MF_TOPONODE_STREAM_DESCRIPTOR, pSD);
        if (SUCCEEDED(hr)) hr = CreateOutputNode(pSD, &pOutputNode);
        if (SUCCEEDED(hr)) hr = pTopology->AddNode(pSourceNode);
        if (SUCCEEDED(hr)) hr = pTopology->AddNode(pOutputNode);
        if (SUCCEEDED(hr)) hr = pSourceNode->ConnectOutput(0, pOutputNode, 0);
    }
    SafeRelease(pSD);
    SafeRelease(pSourceNode);
    SafeRelease(pOutputNode);
    return hr;
}

HRESULT CPlayer::CreateOutputNode(IMFStreamDescriptor* pSD, IMFTopologyNode** ppNode) {
    IMFMediaTypeHandler* pHandler = nullptr;
    IMFActivate* pRendererActivate = nullptr;
    IMFTopologyNode* pNode = nullptr;
    GUID guidMajorType = GUID_NULL;
    HRESULT hr = pSD->GetMediaTypeHandler(&pHandler);
    if (SUCCEEDED(hr)) hr = pHandler->GetMajorType(&guidMajorType);
    if (SUCCEEDED(hr)) {
        // Audio goes to the endpoint chosen in OpenURL, and video draws into m_hwndVideo.
        if (guidMajorType == MFMediaType_Audio) {
            hr = MFCreateAudioRendererActivate(&pRendererActivate);
            if (SUCCEEDED(hr))
                hr = pRendererActivate->SetString(MF_AUDIO_RENDERER_ATTRIBUTE_ENDPOINT_ID, m_strEndpointId.c_str());
        } else if (guidMajorType == MFMediaType_Video) {
            hr = MFCreateVideoRendererActivate(m_hwndVideo, &pRendererActivate);
        } else {
            // Any other major type fails the whole topology, and with it OpenURL.
            hr = E_FAIL;
        }
    }
    if (SUCCEEDED(hr)) hr = MFCreateTopologyNode(MF_TOPOLOGY_OUTPUT_NODE, &pNode);
    if (SUCCEEDED(hr)) hr = pNode->SetObject(pRendererActivate);
    if (SUCCEEDED(hr)) {
        *ppNode = pNode;
        pNode = nullptr;
    }
    SafeRelease(pHandler);
    SafeRelease(pRendererActivate);
    SafeRelease(pNode);
    return hr;
}

HRESULT CPlayer::Pause() {
    IMFMediaSession* pSession = SessionRef();
    // E_UNEXPECTED when no session exists, as before OpenURL or after CloseSession.
    if (!pSession) return E_UNEXPECTED;
    const HRESULT hr = pSession->Pause();
    pSession->Release();
    if (SUCCEEDED(hr)) m_state = Paused;
    return hr;
}

// Closes the session and waits for it to say so, then shuts source and
// session down whether or not the close went through.
HRESULT CPlayer::CloseSession() {
    HRESULT hr = S_OK;
    if (IMFMediaSession* pSession = SessionRef()) {
        m_state = Closing;
        hr = pSession->Close();
        // The wait is bounded by kPlayerCloseWaitMs, so a session that never reports closing
        // cannot hang the caller.
        if (SUCCEEDED(hr)) WaitForSingleObject(m_hCloseEvent, kPlayerCloseWaitMs);
        pSession->Release();
    }
    IMFMediaSource* pSource = nullptr;
    IMFMediaSession* pSession = nullptr;
    {
        // The pointers are taken out under the lock, and the shutdown calls below run outside it.
        std::lock_guard lock(m_sessionMutex);
        pSource = std::exchange(m_pSource, nullptr);
        pSession = std::exchange(m_pSession, nullptr);
    }
    if (pSource) pSource->Shutdown();
    if (pSession) pSession->Shutdown();
    SafeRelease(pSource);
    SafeRelease(pSession);
    m_state = Closed;
    return hr;
}

HRESULT CPlayer::Shutdown() {
    const HRESULT hr = CloseSession();
    // MFShutdown runs only after a successful MFStartup, and at most once.
    if (m_bPipelineStarted) {
        MFShutdown();
        m_bPipelineStarted = false;
    }
    return hr;
}
