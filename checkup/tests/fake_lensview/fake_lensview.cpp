// A scripted stand-in of the video component for tests of the camera test's
// own logic: every answer comes from the script, every call goes into the
// trace. Built as liblensview.so in a folder of its own.
#include <atomic>
#include <mutex>
#include <new>
#include <string>

#include "checkup/lensview_interfaces.h"
#include "checkup/tests/fake_lensview/fake_lensview_control.h"
#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/com/connection_point.h"
#include "platform/types/wstr.h"

namespace {

// Holds the script and the call trace behind one mutex; live is atomic because every fake object
// changes it on AddRef and Release without taking the lock.
class Fake final : public FakeLensView {
public:
    void Reset(const FakeLensScript& script) override {
        std::lock_guard lock(mutex);
        this->script = script;
        calls.clear();
        // Zeroes the reference count together with the trace, so each test counts only the
        // references its own run hands out.
        live = 0;
    }
    std::vector<std::string> Calls() const override {
        std::lock_guard lock(mutex);
        // Returns a copy taken under the lock, so the caller can read it while fake objects keep
        // appending.
        return calls;
    }
    long LiveReferences() const override { return live; }
    void RaiseEvent(ULONG ulArgument) override;

    void Note(std::string call) {
        std::lock_guard lock(mutex);
        calls.push_back(std::move(call));
    }
    // Each fake method takes a copy of the whole script, so it reads one consistent script and
    // holds no lock while it answers.
    FakeLensScript Script() const {
        std::lock_guard lock(mutex);
        return script;
    }

    mutable std::mutex mutex;
    FakeLensScript script;
    std::vector<std::string> calls;
    std::atomic<long> live{0};
    // Each new Device sets this, and a Device clears it on destruction only if it still points to
    // that device's own connection point, so RaiseEvent reaches the most recently made device.
    ConnectionPoint* events = nullptr;  // of the device open now
};

// The one instance for the whole library; FakeLensView_Instance hands out its address.
Fake g_fake;

// The reference counting of every fake object: the trace notes the last release.
template <typename Interface>
class Counted : public Interface {
public:
    // m_refs starts at 1 and live goes up by one, so the creator owns one reference and its
    // Release balances both counts.
    explicit Counted(const char* name) : m_name(name) { ++g_fake.live; }
    HRESULT QueryInterface(REFIID riid, void** ppv) override {
        if (ppv == nullptr) return E_POINTER;
        *ppv = Find(riid);
        if (*ppv == nullptr) return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override {
        ++g_fake.live;
        return ++m_refs;
    }
    // live counts every outstanding reference on all fake objects together. Example: the factory
    // makes a List (live 1), a QueryInterface adds one (live 2), and the factory's Release brings
    // it back to 1, which the program then owns.
    ULONG Release() override {
        --g_fake.live;
        const ULONG left = --m_refs;
        if (left == 0) {
            g_fake.Note(std::string("Release ") + m_name);
            delete this;
        }
        return left;
    }
    // The IDispatch methods of the fake objects are not implemented; events travel through Invoke
    // on the sinks instead.
    HRESULT GetTypeInfoCount(UINT*) override { return E_NOTIMPL; }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

protected:
    // Protected and virtual so that only Release deletes, and delete this runs the derived
    // destructor.
    virtual ~Counted() = default;
    virtual void* Find(REFIID riid) = 0;

private:
    const char* m_name;
    ULONG m_refs = 1;
};

class Device final : public Counted<ILensVideoDevice>, public IConnectionPointContainer {
public:
    // The connection point is created with this device as its container and published at once for
    // RaiseEvent.
    Device() : Counted("device"), m_events(ConnectionPoint::Create(DIID__IVideoEvents, this)) {
        g_fake.events = m_events.Get();
    }
    ~Device() override {
        // Another device opened later may already own the published pointer; only the device's own
        // pointer is cleared.
        if (g_fake.events == m_events.Get()) g_fake.events = nullptr;
        m_events->Disconnect();
    }
    HRESULT SetFormat(LONG w, LONG h, LONG fps) override {
        g_fake.Note("SetFormat " + std::to_string(w) + " " + std::to_string(h) + " " + std::to_string(fps));
        return S_OK;
    }
    HRESULT Unused8() override { return E_NOTIMPL; }
    HRESULT Unused9() override { return E_NOTIMPL; }
    HRESULT Unused10() override { return E_NOTIMPL; }
    HRESULT Start() override {
        g_fake.Note("Start");
        return g_fake.Script().hrStart;
    }
    // The container's IUnknown is the device's.
    HRESULT QueryInterface(REFIID riid, void** ppv) override { return Counted::QueryInterface(riid, ppv); }
    ULONG AddRef() override { return Counted::AddRef(); }
    ULONG Release() override { return Counted::Release(); }
    HRESULT EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    HRESULT FindConnectionPoint(REFIID riid, IConnectionPoint** ppCP) override {
        // Any event interface other than DIID__IVideoEvents is refused.
        if (riid != DIID__IVideoEvents) return CONNECT_E_NOCONNECTION;
        *ppCP = ComPtr<IConnectionPoint>::Share(m_events.Get()).Detach();
        return S_OK;
    }

private:
    void* Find(REFIID riid) override {
        // IUnknown and IDispatch both resolve through the ILensVideoDevice base, so every query
        // for identity yields the same pointer.
        if (riid == IID_IUnknown || riid == IID_IDispatch) return static_cast<ILensVideoDevice*>(this);
        if (riid == IID_IConnectionPointContainer) return static_cast<IConnectionPointContainer*>(this);
        return nullptr;
    }
    ComPtr<ConnectionPoint> m_events;
};

class List final : public Counted<ILensDeviceList> {
public:
    List() : Counted("list") {}
    HRESULT GetCount(LONG* plCount) override {
        g_fake.Note("GetCount");
        const FakeLensScript script = g_fake.Script();
        *plCount = static_cast<LONG>(script.entries.size()) + script.lCountAdjust;
        return script.hrGetCount;
    }
    HRESULT GetItem(LONG lIndex, BSTR* pbstrName, BSTR* pbstrPath, LONG* plUnused) override {
        g_fake.Note("GetItem " + std::to_string(lIndex));
        const FakeLensScript script = g_fake.Script();
        *plUnused = 7;
        // An out-of-range index leaves the name and path untouched.
        if (lIndex < 0 || static_cast<size_t>(lIndex) >= script.entries.size()) return E_INVALIDARG;
        const FakeLensEntry& entry = script.entries[static_cast<size_t>(lIndex)];
        *pbstrName = SysAllocString(u"Camera");
        *pbstrPath = entry.bNullPath ? nullptr : SysAllocString(entry.path.c_str());
        return entry.hrGetItem;
    }
    HRESULT OpenDevice(BSTR bstrPath, ILensVideoDevice** ppDevice) override {
        // A null path is traced as "(null)".
        g_fake.Note("Open " + to_utf8(bstrPath != nullptr ? bstrPath : u"(null)"));
        const FakeLensScript script = g_fake.Script();
        *ppDevice = script.bOpenReturnsNoObject || FAILED(script.hrOpen) ? nullptr : new Device;
        return script.hrOpen;
    }

private:
    void* Find(REFIID riid) override {
        return riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ILensDeviceList ? this : nullptr;
    }
};

class Preview final : public Counted<ILensPreview> {
public:
    Preview() : Counted("preview") {}
    HRESULT Attach(HWND hwnd, LONG x, LONG y, LONG cx, LONG cy, LONG a, LONG b, ILensVideoDevice* device) override {
        // The trace ends in "device" only when a device is given and hwnd names a live window;
        // otherwise it ends in "nothing".
        g_fake.Note("Attach " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(cx) + " " +
                    std::to_string(cy) + " " + std::to_string(a) + " " + std::to_string(b) +
                    (device != nullptr && IsWindow(hwnd) ? " device" : " nothing"));
        return g_fake.Script().hrAttach;
    }
    HRESULT Initialize() override {
        g_fake.Note("Initialize");
        return g_fake.Script().hrInitialize;
    }
    HRESULT SetOption(LONG lOption) override {
        g_fake.Note("SetOption " + std::to_string(lOption));
        return S_OK;
    }

private:
    void* Find(REFIID riid) override {
        return riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_ILensPreview ? this : nullptr;
    }
};

void Fake::RaiseEvent(ULONG ulArgument) {
    if (events == nullptr) return;
    // Runs on the caller's thread and does nothing while no device is open. Each sink is asked for
    // IDispatch, and a sink that lacks it is skipped.
    events->Raise([ulArgument](IUnknown* sink) {
        ComPtr<IDispatch> dispatch;
        sink->QueryInterface(IID_IDispatch, dispatch.PutVoid());
        VARIANT argument;
        VariantInit(&argument);
        argument.vt = VT_UI4;
        argument.ulVal = ulArgument;
        // One positional argument (the VT_UI4 value) and no named arguments, invoked as DISPID 1
        // with DISPATCH_METHOD.
        DISPPARAMS params{&argument, nullptr, 1, 0};
        if (dispatch) dispatch->Invoke(1, IID_NULL, 0, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    });
}

class Factory final : public ComObject<IClassFactory> {
public:
    explicit Factory(bool bList) : m_bList(bList) {}
    // *ppv is cleared first, so a scripted failure returns with nothing handed out and no object
    // made.
    HRESULT CreateInstance(IUnknown*, REFIID riid, void** ppv) override {
        *ppv = nullptr;
        const FakeLensScript script = g_fake.Script();
        if (m_bList) {
            if (FAILED(script.hrCreateList)) return script.hrCreateList;
            auto* list = new List;
            const HRESULT hr = list->QueryInterface(riid, ppv);
            // Drops the creation reference: if QueryInterface succeeded, the caller now holds the
            // only reference; if it failed, the count reaches zero and the trace notes "Release
            // list".
            list->Release();
            return hr;
        }
        if (FAILED(script.hrCreatePreview)) return script.hrCreatePreview;
        auto* preview = new Preview;
        const HRESULT hr = preview->QueryInterface(riid, ppv);
        preview->Release();
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }

private:
    bool m_bList;
};

}  // namespace

extern "C" FakeLensView* FakeLensView_Instance() { return &g_fake; }

// A scripted failure returns before the class ID is checked; an unknown class ID returns
// CLASS_E_CLASSNOTAVAILABLE without writing *ppv.
extern "C" HRESULT DllGetClassObject(REFCLSID rclsid, REFIID riid, void** ppv) {
    const FakeLensScript script = g_fake.Script();
    if (FAILED(script.hrGetClassObject)) {
        // A pointer nobody may touch: the program must not use it.
        *ppv = script.bPointerWithFailure ? reinterpret_cast<void*>(static_cast<uintptr_t>(0x10)) : nullptr;
        return script.hrGetClassObject;
    }
    if (rclsid != CLSID_LensDeviceList && rclsid != CLSID_LensPreview) return CLASS_E_CLASSNOTAVAILABLE;
    // The class ID picks which object the factory makes: the list or the preview.
    auto* factory = new Factory(rclsid == CLSID_LensDeviceList);
    const HRESULT hr = factory->QueryInterface(riid, ppv);
    factory->Release();
    return hr;
}
