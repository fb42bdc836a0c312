// The component runtime: apartments, object creation by class, the
// reference-counted object base, and work delivered to a single-threaded
// apartment from other threads.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/windows/winuser.h"
#include "testing/message_pump.h"
#include "testing/watchdog.h"

namespace {

// A test interface whose one method returns the object's value; IOther below is an interface
// Greeter does not answer.
struct IGreeter : IUnknown {
    static constexpr IID kIID = {0x1b2c3d4e, 0x0001, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 1}};
    virtual int Greet() = 0;
};
struct IOther : IUnknown {
    static constexpr IID kIID = {0x1b2c3d4e, 0x0002, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 2}};
};
// A class identifier used only by these tests, unknown to the runtime until a test registers it.
constexpr CLSID kGreeterClass = {0x1b2c3d4e, 0x0003, 0x4000, {0x80, 0, 0, 0, 0, 0, 0, 3}};

class Greeter final : public ComObject<IGreeter> {
public:
    // alive, when given, counts live Greeter objects: raised here and lowered in the destructor,
    // so tests can see when the last reference ends an object.
    explicit Greeter(int value, int* alive = nullptr) : m_value(value), m_alive(alive) {
        if (m_alive) ++*m_alive;
    }
    ~Greeter() override {
        if (m_alive) --*m_alive;
    }
    int Greet() override { return m_value; }

private:
    int m_value;
    int* m_alive;
};

class GreeterFactory final : public ComObject<IClassFactory> {
public:
    explicit GreeterFactory(int value) : m_value(value) {}
    // Makes Greeters carrying the factory's value, so a test can tell which source created an
    // object: 1 comes from the built-in creator, 2 from this factory.
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** ppv) override {
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* object = new Greeter(m_value);
        HRESULT hr = object->QueryInterface(riid, ppv);
        // The new object's own reference is released after QueryInterface, leaving only the
        // caller's.
        object->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    int m_value;
};

// One apartment entry for the test's own thread.
class Apartments : public ::testing::Test {
protected:
    void TearDown() override {
        while (CurrentApartment() != Apartment::kNone) CoUninitialize();
    }
};

TEST_F(Apartments, EntriesAreCountedAndTheKindCannotChange) {
    struct Step {
        DWORD flags;
        HRESULT expected;
    };
    // Expected trace: the first entry gives S_OK, the same kind again gives S_FALSE, the other
    // kind gives RPC_E_CHANGED_MODE (not counted), and flag 0x40 gives E_INVALIDARG. Two counted
    // entries then need two CoUninitialize calls.
    const Step steps[] = {{COINIT_APARTMENTTHREADED, S_OK},
                          {COINIT_APARTMENTTHREADED, S_FALSE},
                          {COINIT_MULTITHREADED, RPC_E_CHANGED_MODE},
                          {0x40, E_INVALIDARG}};
    for (const Step& step : steps) EXPECT_EQ(CoInitializeEx(nullptr, step.flags), step.expected) << step.flags;
    EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded);
    CoUninitialize();
    EXPECT_EQ(CurrentApartment(), Apartment::kSingleThreaded) << "two successful entries, one leave";
    CoUninitialize();
    EXPECT_EQ(CurrentApartment(), Apartment::kNone);
    // After the last leave the thread has no apartment, so the other kind is accepted.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK) << "a new apartment of the other kind";
}

TEST_F(Apartments, ObjectsNeedAnApartmentAndAKnownClass) {
    // Preset to non-null to check that the call clears *ppv even when it fails.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kGreeterClass, nullptr, CLSCTX_ALL, IGreeter::kIID, &object), CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_EQ(CoCreateInstance(kGreeterClass, nullptr, CLSCTX_ALL, IGreeter::kIID, &object), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreateInstance(kGreeterClass, nullptr, CLSCTX_ALL, IGreeter::kIID, nullptr), E_POINTER);
}

TEST_F(Apartments, RegisteredClassObjectsComeBeforeBuiltInClassesUntilRevoked) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // This creator answers 1, so greet() tells whether it or the registered factory (2) made the
    // object.
    RegisterBuiltInClass(kGreeterClass, [](REFIID riid, void** ppv) {
        auto* object = new Greeter(1);
        HRESULT hr = object->QueryInterface(riid, ppv);
        object->Release();
        return hr;
    });
    auto greet = [] {
        ComPtr<IGreeter> greeter;
        HRESULT hr = CoCreateInstance(kGreeterClass, nullptr, CLSCTX_INPROC_SERVER, IGreeter::kIID, greeter.PutVoid());
        // -1 marks a failed creation.
        return SUCCEEDED(hr) ? greeter->Greet() : -1;
    };
    EXPECT_EQ(greet(), 1);
    auto* factory = new GreeterFactory(2);
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(kGreeterClass, factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
    factory->Release();  // the registration holds its own reference
    EXPECT_EQ(greet(), 2);
    EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
    // The cookie is gone after the first revoke, and cookies are not reused.
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    // With the registration revoked, creation falls back to the built-in class.
    EXPECT_EQ(greet(), 1);
    void* object = nullptr;
    // The built-in path refuses any non-null outer object with CLASS_E_NOAGGREGATION.
    EXPECT_EQ(CoCreateInstance(kGreeterClass, reinterpret_cast<IUnknown*>(factory), CLSCTX_ALL, IGreeter::kIID,
                               &object),
              CLASS_E_NOAGGREGATION);
}

TEST(ComObject, AnswersItsInterfacesAndEndsWithTheLastReference) {
    int alive = 0;
    auto* greeter = new Greeter(7, &alive);
    // Preset to non-null so the check below shows a refused interface nulls the out pointer.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(greeter->QueryInterface(IOther::kIID, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(greeter->QueryInterface(IOther::kIID, nullptr), E_POINTER);
    ComPtr<IUnknown> unknown;
    ASSERT_EQ(greeter->QueryInterface(IUnknown::kIID, unknown.PutVoid()), S_OK);
    ComPtr<IGreeter> again = unknown.As<IGreeter>();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->Greet(), 7);
    // Drops the construction reference; unknown and again still hold one each, so the object lives
    // on.
    greeter->Release();
    EXPECT_EQ(alive, 1) << "two references remain";
    unknown.Reset();
    again.Reset();
    // Releasing the last reference destroyed the object.
    EXPECT_EQ(alive, 0);
}

// A thread in a single-threaded apartment that pumps until told to stop.
class ApartmentThread {
public:
    ApartmentThread() {
        std::promise<DWORD> started;
        auto id = started.get_future();
        m_thread = std::thread([this, &started] {
            CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
            started.set_value(GetCurrentThreadId());
            devhub_test::PumpMessagesUntil([this] { return m_stop.load(); }, 30000);
            CoUninitialize();
        });
        // The constructor waits for the thread to report its id, so id() is valid once
        // construction returns and the thread is already in its apartment.
        m_id = id.get();
    }
    ~ApartmentThread() {
        m_stop = true;
        // Posted after m_stop is set, so any check the pumping thread makes after receiving this
        // message sees true.
        PostThreadMessageW(m_id, WM_NULL, 0, 0);
        m_thread.join();
    }
    DWORD id() const { return m_id; }

private:
    std::atomic<bool> m_stop{false};
    DWORD m_id = 0;
    std::thread m_thread;
};

TEST(PostToApartment, WorkRunsOnTheApartmentsThreadInOrder) {
    Watchdog watchdog(std::chrono::seconds(30));
    ApartmentThread apartment;
    std::mutex mutex;
    std::vector<int> order;
    std::vector<DWORD> threads;
    std::promise<void> done;
    for (int i = 0; i < 50; ++i) {
        // Posted from the test thread; each item records its index and the thread it runs on,
        // under the mutex.
        ASSERT_TRUE(PostToApartment(apartment.id(), [&, i] {
            std::lock_guard lock(mutex);
            order.push_back(i);
            threads.push_back(GetCurrentThreadId());
            // The last item signals completion; with posting order kept, every earlier item has
            // already run.
            if (i == 49) done.set_value();
        }));
    }
    done.get_future().wait();
    std::vector<int> expected(50);
    for (int i = 0; i < 50; ++i) expected[i] = i;
    EXPECT_EQ(order, expected);
    // All 50 items ran on the apartment's thread, none on the posting thread.
    EXPECT_EQ(std::count(threads.begin(), threads.end(), apartment.id()), 50);
}

TEST(PostToApartment, RefusedForThreadsWithoutASingleThreadedApartment) {
    // Refused first with no apartment, then below with a multithreaded one.
    EXPECT_FALSE(PostToApartment(GetCurrentThreadId(), [] {}));
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_FALSE(PostToApartment(GetCurrentThreadId(), [] {}));
    CoUninitialize();
}

TEST(PostToApartment, WorkLeftWhenTheApartmentEndsIsDroppedNotRun) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    auto token = std::make_shared<int>(0);
    bool ran = false;
    ASSERT_TRUE(PostToApartment(GetCurrentThreadId(), [token, &ran] { ran = true; }));
    // The queued work holds the second owner of token through its capture.
    EXPECT_EQ(token.use_count(), 2);
    CoUninitialize();
    EXPECT_EQ(token.use_count(), 1) << "the queued work was destroyed";
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    EXPECT_FALSE(ran);
}

}  // namespace
