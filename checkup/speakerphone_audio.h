// The speakerphone test's audio engine: at most one recording and one
// player at a time, both bound to the speakerphone by its product ID.
// User-interface thread only; destroying it stops and releases both.
#pragma once

#include "checkup/player.h"
#include "checkup/wasapi_capture.h"

class CSpeakerPhoneAudio {
public:
    CSpeakerPhoneAudio() = default;
    ~CSpeakerPhoneAudio();
    CSpeakerPhoneAudio(const CSpeakerPhoneAudio&) = delete;
    CSpeakerPhoneAudio& operator=(const CSpeakerPhoneAudio&) = delete;

    // Plays the file on the product's loudspeaker, replacing any player
    // (whose events still queued for hWnd are dropped with it). False when
    // the loudspeaker's endpoint is not found (the current player is then
    // left alone), or when no player could be made or open the file.
    BOOL PlayFile(ULONG nProductId, HWND hWnd, const wstring16& strPath);
    // Starts recording from the product's microphone into the file. True
    // when a capture thread runs, which posts the outcome to hWnd; false
    // when nothing was started (no endpoint, or it could not be set up).
    BOOL Record(ULONG nProductId, HWND hWnd, const wstring16& strPath);
    // Stops the recording (waiting for its thread) and releases it.
    void StopRecording();

    CPlayer* Player() const { return m_pPlayer; }
    // False when no recording exists.
    bool RecordingProgress(CaptureProgress* pProgress) const;
    // Why the finished recording could not be written; ERROR_SUCCESS when
    // it was, or when no recording exists.
    DWORD RecordingSaveError() const { return m_pCapture ? m_pCapture->SaveError() : ERROR_SUCCESS; }

private:
    void ReleasePlayer();

    CWASAPICapture* m_pCapture = nullptr;
    CPlayer* m_pPlayer = nullptr;
};
