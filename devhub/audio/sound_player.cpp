/*
 * Plays one sound file per player through a filter graph built by hand: a source filter for the
 * file, connected pin to pin to the audio renderer whose name matches the player's speaker. The
 * graph posts its notification message to a hidden listener window. That window's handler calls
 * the player's OnEvent, which drains the events and then either replays the file when looping or
 * reports completion. Play always tears down any earlier graph first. CSoundPlayerArray owns the
 * players and keeps at most one per device ID.
 */
#include "devhub/audio/sound_player.h"

#include <new>

#include "devhub/support/registered_messages.h"
#include "platform/com/com_runtime.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"

namespace {

constexpr HiddenWindowClass kListenerClass{u"DXEventListenerClass", 0, 5};  // the window colour
constexpr LONG CW_USEDEFAULT = static_cast<LONG>(0x80000000u);

// Walks the pins one at a time and returns the first that faces the wanted direction. Returns null
// for a null filter, a failed enumeration, or when the pins run out.
ComPtr<IPin> FirstPin(IBaseFilter* pFilter, PIN_DIRECTION wanted) {
    ComPtr<IEnumPins> pins;
    if (pFilter == nullptr || FAILED(pFilter->EnumPins(pins.Put())) || !pins) return nullptr;
    for (;;) {
        ComPtr<IPin> pin;
        ULONG ulFetched = 0;
        // Anything but S_OK ends the walk, including S_FALSE at the end of the list.
        if (pins->Next(1, pin.Put(), &ulFetched) != S_OK || ulFetched == 0) return nullptr;
        PIN_DIRECTION direction{};
        if (SUCCEEDED(pin->QueryDirection(&direction)) && direction == wanted) return pin;
    }
}

// Returns the moniker's FriendlyName, or empty text when the property bag cannot be bound or the
// value is not a non-null string.
std::u16string FriendlyNameOf(IMoniker* pMoniker) {
    ComPtr<IPropertyBag> bag;
    if (FAILED(pMoniker->BindToStorage(nullptr, nullptr, IPropertyBag::kIID, bag.PutVoid()))) return {};
    VARIANT name;
    VariantInit(&name);
    std::u16string text;
    if (SUCCEEDED(bag->Read(u"FriendlyName", &name, nullptr)) && name.vt == VT_BSTR && name.bstrVal != nullptr)
        text.assign(name.bstrVal, SysStringLen(name.bstrVal));
    // The variant is cleared in every case, which frees any string read into it.
    VariantClear(&name);
    return text;
}

}  // namespace

CEventListenerWnd::CEventListenerWnd(UINT uMessage, IEventCallback* pCallback)
    : m_uMessage(uMessage), m_pCallback(pCallback) {
    Create(kListenerClass, WS_POPUP, u"nocaption", CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT);
}

CEventListenerWnd::~CEventListenerWnd() { Destroy(); }

LRESULT CEventListenerWnd::HandleMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
    // A message number of 0 never matches, so a listener made with 0 only passes messages to the
    // default procedure.
    if (uMsg != 0 && uMsg == m_uMessage) {
        if (m_pCallback != nullptr) m_pCallback->OnEvent();
        return 0;
    }
    return DefWindowProcW(hWnd, uMsg, wParam, lParam);
}

// The listener is created here, so its window belongs to the constructing thread and the graph's
// events arrive on that thread.
CSoundPlayer::CSoundPlayer(LONG lDeviceId, const std::u16string& speakerName, ISoundPlayerCallback* pCallback)
    : m_lDeviceId(lDeviceId),
      m_pListener(std::make_unique<CEventListenerWnd>(GetRegisteredMessages().uDirectShowNotify, this)),
      m_speakerName(speakerName),
      m_pCallback(pCallback) {}

CSoundPlayer::~CSoundPlayer() {
    // No event of the graph reaches this player once the listener is gone.
    m_pListener.reset();
    Stop();
}

// The stop is optional. The control and event interfaces are dropped before the graph they were
// taken from.
void CSoundPlayer::ReleaseGraph(bool bStop) {
    if (bStop && m_control) m_control->Stop();
    m_control.Reset();
    m_events.Reset();
    m_graph.Reset();
}

void CSoundPlayer::Stop() {
    // Stop also ends looping; Play saves and restores the flag around its own call to Stop.
    m_bLoop = false;
    ReleaseGraph(true);
}

ComPtr<IBaseFilter> CSoundPlayer::FindAudioRenderer(const std::u16string& speakerName) {
    ComPtr<ICreateDevEnum> devices;
    ComPtr<IEnumMoniker> monikers;
    if (FAILED(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, ICreateDevEnum::kIID,
                                devices.PutVoid())) ||
        devices->CreateClassEnumerator(CLSID_AudioRendererCategory, monikers.Put(), 0) != S_OK || !monikers)
        return nullptr;
    // All renderers are collected first so the list can be walked twice: once for an exact match,
    // once for a prefix match.
    std::vector<std::pair<ComPtr<IMoniker>, std::u16string>> renderers;
    for (;;) {
        ComPtr<IMoniker> moniker;
        ULONG ulFetched = 0;
        if (monikers->Next(1, moniker.Put(), &ulFetched) != S_OK || ulFetched == 0) break;
        std::u16string name = FriendlyNameOf(moniker.Get());
        renderers.emplace_back(std::move(moniker), std::move(name));
    }
    // An exact name first: a shorter renderer name may be the start of
    // another speaker's name.
    for (bool bExact : {true, false}) {
        for (const auto& [moniker, name] : renderers) {
            // For example, for the speaker "Speakers (USB)" a renderer named "Speakers" matches
            // only in the second pass. A renderer named "Speakers (USB) 2" never matches, because
            // it is longer than the speaker name.
            const bool bMatch = bExact ? wstr_iequal(name, speakerName)
                                       : name.size() <= speakerName.size() &&
                                             wstr_iequal(name, std::u16string_view(speakerName).substr(0, name.size()));
            if (!bMatch) continue;
            ComPtr<IBaseFilter> filter;
            // A renderer that matches but cannot be bound is passed over for the next match.
            if (SUCCEEDED(moniker->BindToObject(nullptr, nullptr, IBaseFilter::kIID, filter.PutVoid()))) return filter;
        }
    }
    return nullptr;
}

bool CSoundPlayer::Play(const std::u16string& file) {
    const std::u16string name = file;  // a copy: the file may be this player's own, about to be replaced
    m_file = name;
    // The loop flag outlives the Stop below, which clears it, so a replay started from OnEvent
    // keeps looping.
    const bool bLoop = m_bLoop;
    Stop();
    m_bLoop = bLoop;
    if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IGraphBuilder::kIID,
                                m_graph.PutVoid())))
        return false;
    ComPtr<IBaseFilter> source;
    // The graph picks the source filter for the file. Its first output pin is then connected
    // directly to the renderer's first input pin.
    if (FAILED(m_graph->AddSourceFilter(name.c_str(), u"Source audio filter", source.Put()))) return false;
    ComPtr<IBaseFilter> renderer = FindAudioRenderer(m_speakerName);
    // On a failure from here up to Run, the partly built graph stays in m_graph until the next
    // Play or Stop releases it.
    if (!renderer) return false;
    ComPtr<IPin> output = FirstPin(source.Get(), PINDIR_OUTPUT);
    ComPtr<IPin> input = FirstPin(renderer.Get(), PINDIR_INPUT);
    if (!output || !input) return false;
    if (FAILED(m_graph->AddFilter(renderer.Get(), u"Audio renderer filter")) ||
        FAILED(m_graph->Connect(output.Get(), input.Get())))
        return false;
    m_control = m_graph.As<IMediaControl>();
    m_events = m_graph.As<IMediaEventEx>();
    if (!m_control || !m_events) return false;
    const HWND hListener = m_pListener ? m_pListener->GetHwnd() : nullptr;
    // Notification goes to the listener before Run, so every event of this graph reaches the
    // window.
    m_events->SetNotifyWindow(reinterpret_cast<LONG_PTR>(hListener),
                              static_cast<LONG>(GetRegisteredMessages().uDirectShowNotify), 0);
    if (FAILED(m_control->Run())) {
        ReleaseGraph(true);  // a sound that did not start is no sound
        return false;
    }
    // OnSoundStarted runs synchronously on the thread that called Play.
    if (m_pCallback != nullptr) m_pCallback->OnSoundStarted(m_lDeviceId);
    return true;
}

void CSoundPlayer::OnEvent() {
    bool bComplete = false;
    // Reads with a zero timeout until the queue is empty, frees each event's parameters, and notes
    // whether any event was EC_COMPLETE.
    while (m_events) {
        LONG lCode = 0;
        LONG_PTR lParam1 = 0;
        LONG_PTR lParam2 = 0;
        if (m_events->GetEvent(&lCode, &lParam1, &lParam2, 0) != S_OK) break;
        m_events->FreeEventParams(lCode, lParam1, lParam2);
        bComplete = bComplete || lCode == EC_COMPLETE;
    }
    if (!bComplete) return;
    if (m_bLoop) {
        // A local copy, so the argument does not refer to the member that Play overwrites.
        const std::u16string file = m_file;
        // A replay that fails to start calls neither callback.
        Play(file);  // a new graph, from the start
        return;
    }
    // Last: the callback may destroy this player.
    if (m_pCallback != nullptr) m_pCallback->OnSoundCompleted(m_lDeviceId);
}

CSoundPlayer* CSoundPlayerArray::Find(LONG lDeviceId) const {
    // Returns the first player with the device ID, or null.
    for (const auto& player : m_players)
        if (player->DeviceId() == lDeviceId) return player.get();
    return nullptr;
}

CSoundPlayer* CSoundPlayerArray::FindOrAdd(LONG lDeviceId, const std::u16string& speakerName,
                                           ISoundPlayerCallback* pCallback) {
    if (CSoundPlayer* pPlayer = Find(lDeviceId)) return pPlayer;
    // Only an allocation failure is caught; it yields null and leaves the array unchanged.
    try {
        m_players.push_back(std::make_unique<CSoundPlayer>(lDeviceId, speakerName, pCallback));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The returned pointer stays valid until Clear or the array's destruction, because each player
    // lives on the heap and does not move when the vector grows.
    return m_players.back().get();
}
