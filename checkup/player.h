// Plays one media file from start to end on a chosen audio endpoint through
// the platform's media pipeline. The pipeline's events are posted to a
// window as WM_APP + 1 (wParam: the event, with one reference the message
// owns; lParam: 0); the window hands each back to HandleEvent, which moves
// the player on and says when the presentation has ended.
//
// Reference counted. Invoke runs on the pipeline's worker thread; all the
// rest on the event window's thread. The player and its session hold each
// other while an event request is pending; Shutdown breaks that.
#pragma once

#include <atomic>
#include <mutex>

#include "platform/mf/mfapi.h"
#include "platform/types/wstr.h"

constexpr UINT WM_APP_PLAYER_EVENT = WM_APP + 1;

enum PlayerState : LONG { Closed = 0, Ready, OpenPending, Started, Paused, Stopped, Closing };

// How long Shutdown waits for the session to report it has closed.
constexpr DWORD kPlayerCloseWaitMs = 5000;

class CPlayer : public IMFAsyncCallback {
public:
    // E_POINTER for a null output, E_OUTOFMEMORY when no player can be made;
    // otherwise the result of starting the media pipeline for it.
    static HRESULT CreateInstance(HWND hVideo, HWND hEvent, CPlayer** ppPlayer);

    // Opens the file for playback on the endpoint; the player starts by
    // itself once the session reports the topology ready.
    HRESULT OpenURL(LPCWSTR sURL, LPCWSTR sEndpointId);
    // One event from WM_APP_PLAYER_EVENT: releases the message's reference
    // whatever happens (not for a null event). *pbEnded is set only by the
    // end of the presentation.
    HRESULT HandleEvent(UINT_PTR pEventPtr, BOOL* pbEnded);
    HRESULT Pause();
    // Closes the session (waiting up to kPlayerCloseWaitMs for it), shuts
    // down source and session even when closing failed, and gives back the
    // player's start of the media pipeline. Returns the result of closing.
    // Again after that: nothing more to do, S_OK.
    HRESULT Shutdown();

    PlayerState GetState() const { return m_state; }
    bool HasSessionAndSource() const;

    // IUnknown and IMFAsyncCallback.
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;
    HRESULT GetParameters(DWORD*, DWORD*) override { return E_NOTIMPL; }
    HRESULT Invoke(IMFAsyncResult* pAsyncResult) override;

private:
    CPlayer(HWND hVideo, HWND hEvent);
    virtual ~CPlayer();

    HRESULT Initialize();
    HRESULT CreateSession();
    HRESULT CloseSession();
    HRESULT CreateMediaSource(LPCWSTR sURL);
    HRESULT CreateTopology(IMFPresentationDescriptor* pPD, IMFTopology** ppTopology);
    HRESULT AddBranchToPartialTopology(IMFTopology* pTopology, IMFPresentationDescriptor* pPD, DWORD iStream);
    HRESULT CreateOutputNode(IMFStreamDescriptor* pSD, IMFTopologyNode** ppNode);
    HRESULT StartPlayback();
    // The session with a reference for the caller, or null (any thread).
    IMFMediaSession* SessionRef();

    std::atomic<LONG> m_nRefCount{1};
    mutable std::mutex m_sessionMutex;  // the worker thread reads m_pSession in Invoke
    IMFMediaSession* m_pSession = nullptr;
    IMFMediaSource* m_pSource = nullptr;
    HWND m_hwndVideo;
    HWND m_hwndEvent;
    std::atomic<PlayerState> m_state{Closed};
    HANDLE m_hCloseEvent = nullptr;
    wstring16 m_strEndpointId;
    bool m_bPipelineStarted = false;  // this player's MFStartup, not yet balanced
};
