// Plays a sound file on the speaker of a given name through a media filter
// graph (a WAVE source connected to the audio renderer of that speaker) and
// reports its start and its completion. The graph's events reach a hidden
// listener window on the thread that made the player; completion is
// reported there when that thread dispatches messages.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "devhub/audio/message_window.h"
#include "platform/com/com_ptr.h"
#include "platform/dshow/control.h"

// Told when a sound starts (on the caller's thread) and when it has played
// to its end (on the listener window's thread).
class ISoundPlayerCallback {
public:
    virtual void OnSoundStarted(LONG lDeviceId) = 0;
    virtual void OnSoundCompleted(LONG lDeviceId) = 0;

protected:
    ~ISoundPlayerCallback() = default;
};

// What a listener window calls for its message.
class IEventCallback {
public:
    virtual void OnEvent() = 0;

protected:
    ~IEventCallback() = default;
};

// A hidden pop-up window that calls back for one registered message.
class CEventListenerWnd final : public Window {
public:
    CEventListenerWnd(UINT uMessage, IEventCallback* pCallback);
    ~CEventListenerWnd() override;
    LRESULT HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

private:
    const UINT m_uMessage;
    IEventCallback* m_pCallback;
};

class CSoundPlayer final : public IEventCallback {
public:
    // Plays on the audio renderer named for pszSpeakerName; the callback is
    // borrowed. Creates the listener window on the calling thread.
    CSoundPlayer(LONG lDeviceId, const std::u16string& speakerName, ISoundPlayerCallback* pCallback);
    // Stops the sound first.
    ~CSoundPlayer();
    CSoundPlayer(const CSoundPlayer&) = delete;
    CSoundPlayer& operator=(const CSoundPlayer&) = delete;

    // True when the sound started. With the loop flag set, each completion
    // plays the file again instead of being reported.
    bool Play(const std::u16string& file);
    void Stop();
    void SetLoop(bool bLoop) { m_bLoop = bLoop; }
    LONG DeviceId() const { return m_lDeviceId; }
    const std::u16string& SpeakerName() const { return m_speakerName; }
    // Drains the graph's events.
    void OnEvent() override;

    // The renderer of the audio renderer category for a speaker name: a
    // renderer named exactly so (ignoring case) before the first whose name
    // is a prefix of it. Null when none can be bound.
    static ComPtr<IBaseFilter> FindAudioRenderer(const std::u16string& speakerName);

private:
    void ReleaseGraph(bool bStop);

    const LONG m_lDeviceId;
    ComPtr<IGraphBuilder> m_graph;
    ComPtr<IMediaControl> m_control;
    ComPtr<IMediaEventEx> m_events;
    std::unique_ptr<CEventListenerWnd> m_pListener;
    const std::u16string m_speakerName;
    ISoundPlayerCallback* m_pCallback;
    bool m_bLoop = false;
    std::u16string m_file;
};

// The speaker manager's players, one per speaker device.
class CSoundPlayerArray {
public:
    CSoundPlayer* Find(LONG lDeviceId) const;
    // The device's player, made on first need; null when it cannot be made.
    CSoundPlayer* FindOrAdd(LONG lDeviceId, const std::u16string& speakerName, ISoundPlayerCallback* pCallback);
    void Clear() { m_players.clear(); }

private:
    std::vector<std::unique_ptr<CSoundPlayer>> m_players;
};
