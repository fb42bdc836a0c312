// Test-only steering of the fake device-manager library: the device list it
// answers, the failures it reports, the events it raises and a record of the
// life-cycle calls the program made. The library exports one instance as
// FakeDevhub_Instance; tests find it by name through the platform loader.
#pragma once

#include <string>
#include <vector>

#include "devhub.h"
#include "platform/types/wintypes.h"

inline constexpr const char* kFakeDevhubInstanceName = "FakeDevhub_Instance";

// Results the fake answers to the binding steps.
struct FakeDevhubFailures {
    LONG lCreateResult = 0;
    bool bNullFactory = false;
    LONG lGetManagerResult = 0;
    bool bNullManager = false;
    LONG lRegisterResult = 0;
};

class FakeDevhub {
public:
    // Empty device list, no failures, no sinks, no recorded calls.
    virtual void Reset() = 0;
    virtual void SetFailures(const FakeDevhubFailures& failures) = 0;

    // Changes the device list without an event (as while the machine sleeps).
    virtual void AddDevice(LONG lDeviceType, LONG lDeviceId, ULONG nVid, ULONG nPid, const std::u16string& name) = 0;
    virtual void RemoveDevice(LONG lDeviceId) = 0;
    virtual void RemoveAllDevices() = 0;

    // Raise an event into every registered sink on a thread of the library
    // and return once every sink has been called.
    virtual void RaiseArrival(LONG lDeviceId, LONG lDeviceType) = 0;
    virtual void RaiseRemoval(LONG lDeviceId, LONG lDeviceType) = 0;
    virtual void RaiseListReset() = 0;

    // A library thread that raises arrivals of this device without pause
    // until ReleaseDeviceManager, as an update thread might while the
    // program shuts down. Returns once the first event has been raised.
    virtual void StartEventStorm(LONG lDeviceId, LONG lDeviceType) = 0;
    virtual long StormEventsRaised() const = 0;

    // "CreateDeviceManagerFactory", "GetDeviceManager", "RegisterEvents",
    // "ReleaseDeviceManager", "Release", in the order made.
    virtual std::vector<std::string> Calls() const = 0;
    // ReleaseDeviceManager calls OnDeviceArrival on every sink before it
    // acts; what the sinks answered there.
    virtual std::vector<LONG> SinkAnswersAtRelease() const = 0;

protected:
    ~FakeDevhub() = default;
};

using PFN_FakeDevhubInstance = FakeDevhub* (*)();
