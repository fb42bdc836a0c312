// A stand-in for the device-manager library in tests of the program: the one
// export, a factory and a device-manager object that serve a scripted device
// list and events, and the steering interface the tests use.
#include <mutex>

#include "checkup/tests/fake_devhub/fake_devhub_control.h"
#include "checkup/tests/fake_devhub/fake_device_manager.h"

// extern "C" keeps the symbol names unmangled and default visibility keeps them exported, so the
// loader can find both functions by name.
#define FAKE_DEVHUB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

// One object serves both as the steering interface and as the factory the program receives, so
// both share the scripted failures and the call record.
class FakeDevhubLibrary final : public FakeDevhub, public IOrvDeviceManagerFactory {
public:
    // The manager reports its own calls through this callback, so they land in the same ordered
    // record as the factory's.
    FakeDevhubLibrary() : m_manager([this](const char* call) { Record(call); }) {}

    LONG Create(IOrvDeviceManagerFactory** ppFactory) {
        Record("CreateDeviceManagerFactory");
        // Like the real export, a failure leaves the output alone.
        if (m_failures.lCreateResult != 0) return m_failures.lCreateResult;
        *ppFactory = m_failures.bNullFactory ? nullptr : this;
        return S_OK;
    }

    // FakeDevhub
    void Reset() override {
        // Resetting the manager also stops any storm and drops registered sinks.
        m_manager.Reset();
        m_failures = {};
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.clear();
        m_answersAtRelease.clear();
    }
    void SetFailures(const FakeDevhubFailures& failures) override {
        m_failures = failures;
        // Registration is answered by the manager, so its result is handed on there.
        m_manager.SetRegisterResult(failures.lRegisterResult);
    }
    void AddDevice(LONG lDeviceType, LONG lDeviceId, ULONG nVid, ULONG nPid, const std::u16string& name) override {
        m_manager.Devices().Add({lDeviceType, lDeviceId, nVid, nPid, name});
    }
    void RemoveDevice(LONG lDeviceId) override { m_manager.Devices().Remove(lDeviceId); }
    void RemoveAllDevices() override { m_manager.Devices().Clear(); }
    void RaiseArrival(LONG lDeviceId, LONG lDeviceType) override {
        m_manager.Raise([=](IOrvDeviceManagerEvents& sink) { sink.OnDeviceArrival(lDeviceId, lDeviceType); });
    }
    void RaiseRemoval(LONG lDeviceId, LONG lDeviceType) override {
        m_manager.Raise([=](IOrvDeviceManagerEvents& sink) { sink.OnDeviceRemoval(lDeviceId, lDeviceType); });
    }
    void RaiseListReset() override {
        m_manager.Raise([](IOrvDeviceManagerEvents& sink) { sink.OnDeviceListReset(); });
    }
    void StartEventStorm(LONG lDeviceId, LONG lDeviceType) override { m_manager.StartStorm(lDeviceId, lDeviceType); }
    long StormEventsRaised() const override { return m_manager.StormEventsRaised(); }
    std::vector<std::string> Calls() const override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_calls;
    }
    std::vector<LONG> SinkAnswersAtRelease() const override {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_answersAtRelease;
    }

    // IOrvDeviceManagerFactory
    LONG Release() override {
        Record("Release");
        return S_OK;
    }
    // Video and microphone device objects are not served; both requests fail with -1.
    LONG GetVideoDevice(IOrvVideoDevice**) override { return -1; }
    LONG ReleaseVideoDevice(IOrvVideoDevice*) override { return S_OK; }
    LONG GetMicrophoneDevice(IOrvMicrophoneDevice**) override { return -1; }
    LONG ReleaseMicrophoneDevice(IOrvMicrophoneDevice*) override { return S_OK; }
    LONG GetDeviceManager(IOrvDeviceManager** ppManager) override {
        Record("GetDeviceManager");
        // A negative result fails without touching the output. Zero or a positive value still
        // hands out the manager, or null if scripted, and returns that value.
        if (m_failures.lGetManagerResult < 0) return m_failures.lGetManagerResult;
        *ppManager = m_failures.bNullManager ? nullptr : &m_manager;
        return m_failures.lGetManagerResult;
    }
    LONG ReleaseDeviceManager(IOrvDeviceManager*) override {
        // An event raised while the object goes must find the program's
        // sink already closed.
        const std::vector<LONG> answers = m_manager.ProbeSinks();
        m_manager.StopStorm();
        Record("ReleaseDeviceManager");
        // The answers are stored under the same lock that SinkAnswersAtRelease takes to copy them.
        std::lock_guard<std::mutex> guard(m_lock);
        m_answersAtRelease = answers;
        return S_OK;
    }

private:
    void Record(const char* call) {
        // Guarded by the lock that Calls takes, so a test can copy the record while calls are
        // still being added.
        std::lock_guard<std::mutex> guard(m_lock);
        m_calls.emplace_back(call);
    }

    FakeDeviceManager m_manager;
    FakeDevhubFailures m_failures;
    mutable std::mutex m_lock;
    std::vector<std::string> m_calls;
    std::vector<LONG> m_answersAtRelease;
};

// A function-local static is built on first use with thread-safe initialisation, and both exports
// reach this same instance.
FakeDevhubLibrary& Library() {
    static FakeDevhubLibrary library;
    return library;
}

}  // namespace

FAKE_DEVHUB_EXPORT LONG CreateDeviceManagerFactory(IOrvDeviceManagerFactory** ppFactory) {
    return Library().Create(ppFactory);
}

FAKE_DEVHUB_EXPORT FakeDevhub* FakeDevhub_Instance() { return &Library(); }
