/*
 * Turns device-tree changes into IMMNotificationClient callbacks by comparing snapshots of the
 * endpoint list. One Notifier holds the registered clients, each with one reference. Registering
 * the first client takes a snapshot and adds a device-change observer; unregistering the last one
 * removes that observer. On each change, Compare takes a new snapshot, swaps it in under the lock
 * and then tells every client the differences outside the lock. DefaultEndpoint picks the first
 * active non-USB endpoint of a direction, or else the first active USB one.
 */
#include "platform/audio/endpoint_notifier.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <utility>

#include "platform/machine/device_change_observers.h"
#include "platform/types/wstr.h"

namespace platform::audio {
namespace {

class Notifier {
public:
    HRESULT Register(IMMNotificationClient* client) {
        std::lock_guard lock(m_mutex);
        // A client that is already registered is refused before any reference is taken.
        if (std::find(m_clients.begin(), m_clients.end(), client) != m_clients.end()) return E_INVALIDARG;
        // Watching starts with the first client. The baseline snapshot is taken then, so changes
        // made before that point are never reported.
        if (m_clients.empty()) Watch();
        client->AddRef();
        m_clients.push_back(client);
        return S_OK;
    }

    HRESULT Unregister(IMMNotificationClient* client) {
        {
            std::lock_guard lock(m_mutex);
            auto found = std::find(m_clients.begin(), m_clients.end(), client);
            if (found == m_clients.end()) return E_NOTFOUND;
            m_clients.erase(found);
            if (m_clients.empty()) Unwatch();
        }
        // Released after the lock is dropped, so whatever the client's Release runs does not run
        // under m_mutex.
        client->Release();
        return S_OK;
    }

private:
    struct Seen {
        std::map<std::u16string, DWORD> states;  // by ID
        std::u16string default_render;
        std::u16string default_capture;
    };

    static Seen Look() {
        Seen seen;
        const std::vector<EndpointRecord> records = ListAudioEndpoints();
        for (const EndpointRecord& record : records) seen.states[record.id] = record.state;
        if (const EndpointRecord* render = DefaultEndpoint(records, eRender)) seen.default_render = render->id;
        if (const EndpointRecord* capture = DefaultEndpoint(records, eCapture)) seen.default_capture = capture->id;
        return seen;
    }

    // Called with m_mutex held.
    void Watch() {
        m_seen = Look();
        m_cookie = machine::AddDeviceChangeObserver([this] { Compare(); });
    }
    void Unwatch() { machine::RemoveDeviceChangeObserver(m_cookie); }

    void Compare() {
        std::vector<IMMNotificationClient*> clients;
        Seen before;
        // The new snapshot is listed before locking, so Compare never reads the device tree while
        // holding m_mutex.
        Seen now = Look();
        {
            std::lock_guard lock(m_mutex);
            before = std::exchange(m_seen, now);
            clients = m_clients;
            // The extra reference keeps each client alive while it is being told, even if
            // Unregister runs at the same time.
            for (IMMNotificationClient* client : clients) client->AddRef();
        }
        for (IMMNotificationClient* client : clients) {
            Tell(*client, before, now);
            client->Release();
        }
    }

    static void Tell(IMMNotificationClient& client, const Seen& before, const Seen& now) {
        // For example, an ID found only in now gives OnDeviceAdded. An ID in both whose state went
        // from active to not present gives OnDeviceStateChanged with the new state. An ID found
        // only in before gives OnDeviceRemoved.
        for (const auto& [id, state] : now.states) {
            auto old = before.states.find(id);
            if (old == before.states.end()) client.OnDeviceAdded(id.c_str());
            else if (old->second != state) client.OnDeviceStateChanged(id.c_str(), state);
        }
        for (const auto& [id, state] : before.states)
            if (!now.states.count(id)) client.OnDeviceRemoved(id.c_str());
        for (EDataFlow flow : {eRender, eCapture}) {
            const std::u16string& was = flow == eRender ? before.default_render : before.default_capture;
            const std::u16string& is = flow == eRender ? now.default_render : now.default_capture;
            if (was == is) continue;
            // All three roles are reported because only one default is kept per direction. A
            // direction with no active endpoint is reported as null.
            for (ERole role : {eConsole, eMultimedia, eCommunications})
                client.OnDefaultDeviceChanged(flow, role, is.empty() ? nullptr : is.c_str());
        }
    }

    std::mutex m_mutex;
    std::vector<IMMNotificationClient*> m_clients;  // one reference each
    Seen m_seen;
    // Identifies the observer added by Watch so that Unwatch can remove it.
    int m_cookie = 0;
};

Notifier& TheNotifier() {
    static Notifier* notifier = new Notifier;  // observers may still call it at exit
    return *notifier;
}

}  // namespace

HRESULT RegisterEndpointClient(IMMNotificationClient* client) {
    if (!client) return E_POINTER;
    return TheNotifier().Register(client);
}

HRESULT UnregisterEndpointClient(IMMNotificationClient* client) {
    if (!client) return E_POINTER;
    return TheNotifier().Unregister(client);
}

const EndpointRecord* DefaultEndpoint(const std::vector<EndpointRecord>& records, EDataFlow flow) {
    const EndpointRecord* first = nullptr;
    for (const EndpointRecord& record : records) {
        // Compares the directions as booleans because EDataFlow and AudioFlow are different enums.
        // Any flow other than eRender selects capture records.
        const bool wanted = (flow == eRender) == (record.flow == AudioFlow::kRender);
        if (!wanted || record.state != DEVICE_STATE_ACTIVE) continue;
        // An active non-USB endpoint wins at once; the first active USB one is kept only as a
        // fallback. For example, [active USB mic, active built-in mic] gives the built-in mic.
        if (!record.usb) return &record;
        if (!first) first = &record;
    }
    return first;
}

}  // namespace platform::audio
