// The fake library's device-manager object: answers queries from its device
// list and raises events into its sinks on threads of its own.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "checkup/tests/fake_devhub/fake_device_list.h"

class FakeDeviceManager : public IOrvDeviceManager {
public:
    // record: notes a life-cycle call by name.
    explicit FakeDeviceManager(std::function<void(const char*)> record) : m_record(std::move(record)) {}
    // Calls StopStorm before any member is destroyed; destroying m_storm while it is still
    // joinable would make std::thread call std::terminate.
    ~FakeDeviceManager() { StopStorm(); }

    FakeDeviceList& Devices() { return m_devices; }
    // m_lRegisterResult is atomic, so a test can change the answer while another thread calls
    // RegisterEvents.
    void SetRegisterResult(LONG lResult) { m_lRegisterResult = lResult; }
    void Reset();

    void Raise(const std::function<void(IOrvDeviceManagerEvents&)>& event);
    // Calls OnDeviceArrival on every sink now and returns their answers.
    std::vector<LONG> ProbeSinks();
    void StartStorm(LONG lDeviceId, LONG lDeviceType);
    void StopStorm();
    // Reads the atomic counter without taking any lock.
    long StormEventsRaised() const { return m_nStormEvents; }

    LONG RegisterEvents(IOrvDeviceManagerEvents* pEvents) override;
    LONG UnregisterEvents(IOrvDeviceManagerEvents* pEvents) override;
    // The reserved slots do nothing and always answer S_OK.
    LONG Reserved3(LONG) override { return S_OK; }
    LONG Reserved6(LONG, LONG) override { return S_OK; }
    LONG GetDeviceCount(LONG lDeviceType, LONG* plDeviceCount) override;
    LONG GetDeviceByIndex(LONG lDeviceType, LONG lDeviceIndex, LONG* plDeviceId) override;
    LONG GetDeviceFriendlyName(LONG lDeviceId, WCHAR* pszFriendlyName, ULONG* pdwWords) override;
    LONG GetDevicePath(LONG lDeviceId, WCHAR* pszDevicePath, ULONG* pdwWords) override;
    LONG GetDeviceType(LONG lDeviceId, LONG* plDeviceType) override;
    LONG GetDeviceVidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) override;

private:
    // Returns the sinks by value, as a copy.
    std::vector<IOrvDeviceManagerEvents*> Sinks() const;
    void StormLoop(LONG lDeviceId, LONG lDeviceType);

    std::function<void(const char*)> m_record;
    FakeDeviceList m_devices;
    // Guards m_sinks; it is mutable so that const members such as Sinks can lock it.
    mutable std::mutex m_lock;
    std::vector<IOrvDeviceManagerEvents*> m_sinks;
    std::atomic<LONG> m_lRegisterResult{S_OK};

    // The storm thread's state: m_bStopStorm is the stop flag, read and written under m_stormLock
    // and signalled through m_stormChanged.
    std::thread m_storm;
    std::mutex m_stormLock;
    std::condition_variable m_stormChanged;
    bool m_bStopStorm = false;
    // Atomic because the storm thread adds to it while the test thread reads it.
    std::atomic<long> m_nStormEvents{0};
};
