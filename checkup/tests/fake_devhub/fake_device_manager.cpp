/*
 * Serves the device-manager interface for the fake library. Device queries are forwarded to a
 * FakeDeviceList, and event sinks are kept in a vector under m_lock. Raise runs one round of an
 * event on a fresh thread and waits for it. StartStorm leaves a thread raising arrivals until
 * StopStorm joins it. The storm's stop flag and event counter are shared through m_stormLock, and
 * m_stormChanged wakes each side. Registration calls are reported through the m_record callback.
 */
#include "checkup/tests/fake_devhub/fake_device_manager.h"

#include <algorithm>
#include <chrono>

void FakeDeviceManager::Reset() {
    // The storm is stopped first so its thread no longer calls sinks while they are dropped.
    StopStorm();
    m_devices.Clear();
    m_lRegisterResult = S_OK;
    std::lock_guard<std::mutex> guard(m_lock);
    m_sinks.clear();
}

std::vector<IOrvDeviceManagerEvents*> FakeDeviceManager::Sinks() const {
    // A copy is returned so sinks are called without holding m_lock; a sink that registers or
    // unregisters from inside an event then does not block on it.
    std::lock_guard<std::mutex> guard(m_lock);
    return m_sinks;
}

// Like the real library, sinks are called on a thread of the library.
void FakeDeviceManager::Raise(const std::function<void(IOrvDeviceManagerEvents&)>& event) {
    // The thread captures event by reference, which holds only because join waits for the thread
    // before Raise returns.
    std::thread thread([&] {
        for (IOrvDeviceManagerEvents* sink : Sinks()) event(*sink);
    });
    thread.join();
}

std::vector<LONG> FakeDeviceManager::ProbeSinks() {
    std::vector<LONG> answers;
    // Runs on the caller's thread with a fixed arrival of device 1 as hid, keeping the answers in
    // registration order.
    for (IOrvDeviceManagerEvents* sink : Sinks()) answers.push_back(sink->OnDeviceArrival(1, DT_HID));
    return answers;
}

void FakeDeviceManager::StartStorm(LONG lDeviceId, LONG lDeviceType) {
    // Any earlier storm is joined first, so the flag and counter are then written with no storm
    // thread running.
    StopStorm();
    m_bStopStorm = false;
    m_nStormEvents = 0;
    m_storm = std::thread([this, lDeviceId, lDeviceType] { StormLoop(lDeviceId, lDeviceType); });
    std::unique_lock<std::mutex> lock(m_stormLock);
    // Waits for the first round or a stop, so the caller returns with at least one event raised
    // unless stopped.
    m_stormChanged.wait(lock, [this] { return m_nStormEvents > 0 || m_bStopStorm; });
}

void FakeDeviceManager::StormLoop(LONG lDeviceId, LONG lDeviceType) {
    std::unique_lock<std::mutex> lock(m_stormLock);
    while (!m_bStopStorm) {
        // The lock is dropped around the sink calls so StopStorm can set the flag meanwhile.
        lock.unlock();
        for (IOrvDeviceManagerEvents* sink : Sinks()) sink->OnDeviceArrival(lDeviceId, lDeviceType);
        lock.lock();
        // The count rises once per round over all sinks, even when none is registered.
        ++m_nStormEvents;
        m_stormChanged.notify_all();
        // Paced so that the program's queue is not flooded faster than it
        // can drain; the stop request cuts the pause short.
        m_stormChanged.wait_for(lock, std::chrono::milliseconds(1), [this] { return m_bStopStorm; });
    }
}

void FakeDeviceManager::StopStorm() {
    {
        std::lock_guard<std::mutex> guard(m_stormLock);
        // Setting the flag under the lock before notifying means the storm thread cannot miss the
        // wake-up between its check and its wait. With no storm running, the call only sets the
        // flag.
        m_bStopStorm = true;
    }
    m_stormChanged.notify_all();
    if (m_storm.joinable()) m_storm.join();
}

LONG FakeDeviceManager::RegisterEvents(IOrvDeviceManagerEvents* pEvents) {
    m_record("RegisterEvents");
    // The call is recorded even when it fails; a negative result leaves the sink unregistered.
    if (m_lRegisterResult < 0) return m_lRegisterResult;
    std::lock_guard<std::mutex> guard(m_lock);
    // A sink already present is not added twice; a positive scripted result is still returned
    // after registering.
    if (std::find(m_sinks.begin(), m_sinks.end(), pEvents) == m_sinks.end()) m_sinks.push_back(pEvents);
    return m_lRegisterResult;
}

LONG FakeDeviceManager::UnregisterEvents(IOrvDeviceManagerEvents* pEvents) {
    m_record("UnregisterEvents");
    std::lock_guard<std::mutex> guard(m_lock);
    // Removes the sink wherever it appears and answers S_OK even if it was never registered.
    std::erase(m_sinks, pEvents);
    return S_OK;
}

LONG FakeDeviceManager::GetDeviceCount(LONG lDeviceType, LONG* plDeviceCount) {
    return m_devices.Count(lDeviceType, plDeviceCount);
}

LONG FakeDeviceManager::GetDeviceByIndex(LONG lDeviceType, LONG lDeviceIndex, LONG* plDeviceId) {
    return m_devices.ByIndex(lDeviceType, lDeviceIndex, plDeviceId);
}

LONG FakeDeviceManager::GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName, ULONG* pdwWords) {
    return m_devices.FriendlyName(lDeviceId, pszFriendlyName, pdwWords);
}

// No device paths are served; every request fails.
LONG FakeDeviceManager::GetDevicePath(LONG, WCHAR*, ULONG*) { return E_FAIL; }

LONG FakeDeviceManager::GetDeviceType(LONG lDeviceId, LONG* plDeviceType) {
    return m_devices.Type(lDeviceId, plDeviceType);
}

LONG FakeDeviceManager::GetDeviceVidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) {
    return m_devices.VidPidRev(lDeviceId, pVid, pPid, pRev);
}
