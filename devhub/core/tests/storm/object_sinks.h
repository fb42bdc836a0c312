// Sinks of the library's camera and microphone objects that keep the
// client's picture of their devices: what the object listed when the client
// registered, then every arrival and removal (and a camera list reset).
#pragma once

#include <mutex>
#include <set>

#include "include/devhub.h"
#include "platform/types/wintypes.h"

namespace devhub_test {

// One object's devices as its sink has learned them.
class DeviceSetSink {
public:
    void Seed(const std::set<LONG>& ids) {
        std::lock_guard lock(m_mutex);
        m_ids = ids;
    }
    void Arrived(LONG lId) {
        std::lock_guard lock(m_mutex);
        m_doubled += m_ids.insert(lId).second ? 0 : 1;
    }
    void Removed(LONG lId) {
        std::lock_guard lock(m_mutex);
        m_ids.erase(lId);
    }
    void Reset() {
        std::lock_guard lock(m_mutex);
        m_ids.clear();
    }
    std::set<LONG> Ids() const {
        std::lock_guard lock(m_mutex);
        return m_ids;
    }
    int Doubled() const {
        std::lock_guard lock(m_mutex);
        return m_doubled;
    }

private:
    mutable std::mutex m_mutex;
    std::set<LONG> m_ids;
    int m_doubled = 0;
};

class CameraSink : public IVideoDeviceManagerCallback, public DeviceSetSink {
public:
    OrvResult OnDevicePropertyEvent(OrvLong, OrvLong, OrvLong, OrvLong) override { return 0; }
    OrvResult OnDeviceArrival(OrvLong lDeviceId) override {
        Arrived(lDeviceId);
        return 0;
    }
    OrvResult OnDeviceRemoval(OrvLong lDeviceId) override {
        Removed(lDeviceId);
        return 0;
    }
    OrvResult OnDeviceListReset() override {
        Reset();
        return 0;
    }
};

class MicrophoneSink : public IMicrophoneDeviceManagerCallback, public DeviceSetSink {
public:
    void OnDevicePropertyChanged(OrvLong, OrvLong, OrvLong) override {}
    void OnDeviceArrival(OrvLong lDeviceId) override { Arrived(lDeviceId); }
    void OnDeviceRemoval(OrvLong lDeviceId) override { Removed(lDeviceId); }
};

// The IDs an object lists now.
template <typename Object>
std::set<LONG> ListedBy(Object* pObject) {
    std::set<LONG> ids;
    OrvLong lCount = 0;
    if (pObject->GetDeviceCount(&lCount) != 0) return {-1};
    for (OrvLong i = 0; i < lCount; ++i) {
        OrvLong lId = 0;
        if (pObject->GetDeviceByIndex(i, &lId) != 0) return {-1};
        ids.insert(lId);
    }
    return ids;
}

}  // namespace devhub_test
