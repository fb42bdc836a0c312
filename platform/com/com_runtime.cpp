/*
 * Implements the process-wide class lookup behind object creation. One lazily built table, guarded
 * by a single mutex, holds built-in class creators keyed by CLSID and program-registered class
 * objects keyed by cookie. CoCreateInstance and CoGetClassObject look at the registered objects
 * first, and only CoCreateInstance falls back to built-ins. Both require the calling thread to be
 * in an apartment, which the apartment functions this code forwards to track per thread. A
 * registration holds a reference on its class object until it is revoked.
 */
#include "platform/com/com_runtime.h"

#include <map>
#include <mutex>

#include "platform/com/apartment.h"
#include "platform/types/guid.h"

namespace {

// Classes the process knows: the platform's built-in ones, and class
// objects a program registered (which take precedence while registered).
struct ClassTable {
    std::mutex mutex;
    // Keyed by CLSID, so a second RegisterBuiltInClass for the same CLSID replaces the earlier
    // creator.
    std::map<CLSID, BuiltInClassCreate, GuidLess> built_in;
    struct Registered {
        CLSID clsid;
        IUnknown* object;
    };
    // Two registrations of the same CLSID coexist under different cookies; FindRegistered walks in
    // cookie order and returns the lowest, that is, the earliest still registered.
    std::map<DWORD, Registered> registered;  // by cookie
    // Cookies only grow, so a revoked cookie is not handed out again and a second revoke of it
    // fails.
    DWORD next_cookie = 0x100;
};

ClassTable& Classes() {
    // A function-local static: built on first use, with thread-safe initialization.
    static ClassTable table;
    return table;
}

// A reference to the program-registered class object of rclsid, or null.
IUnknown* FindRegistered(REFCLSID rclsid) {
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    for (auto& [cookie, entry] : table.registered) {
        if (entry.clsid == rclsid) {
            // The reference is taken while the lock is held, so a concurrent CoRevokeClassObject
            // cannot release the object between finding it and returning it.
            entry.object->AddRef();
            return entry.object;
        }
    }
    return nullptr;
}

bool FindBuiltIn(REFCLSID rclsid, BuiltInClassCreate* create) {
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    auto found = table.built_in.find(rclsid);
    if (found == table.built_in.end()) return false;
    *create = found->second;
    return true;
}

}  // namespace

HRESULT CoInitializeEx(void*, DWORD dwCoInit) {
    // Only bits 0x2, 0x4 and 0x8 pass. For 0x40, 0x40 & ~0x2 & ~0xC is 0x40, giving E_INVALIDARG;
    // for 0x6 the result is 0 and a single-threaded apartment is entered.
    if (dwCoInit & ~COINIT_APARTMENTTHREADED & ~0xCu) return E_INVALIDARG;  // 0x4, 0x8: accepted, no effect
    return platform::com::EnterApartment((dwCoInit & COINIT_APARTMENTTHREADED) ? Apartment::kSingleThreaded
                                                                               : Apartment::kMultithreaded);
}

HRESULT CoInitialize(void* pvReserved) { return CoInitializeEx(pvReserved, COINIT_APARTMENTTHREADED); }

void CoUninitialize() { platform::com::LeaveApartment(); }

Apartment CurrentApartment() { return platform::com::ApartmentOfThisThread(); }

HRESULT CoCreateInstance(REFCLSID rclsid, IUnknown* pUnkOuter, DWORD dwClsContext, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    // *ppv is already null here, so every failure below leaves the out pointer null.
    if (CurrentApartment() == Apartment::kNone) return CO_E_NOTINITIALIZED;
    if (IUnknown* object = FindRegistered(rclsid)) {
        IClassFactory* factory = nullptr;
        // A registered class object is used whatever dwClsContext says, and pUnkOuter goes to its
        // factory, which decides about aggregation.
        HRESULT hr = object->QueryInterface(IClassFactory::kIID, reinterpret_cast<void**>(&factory));
        // The factory reference from QueryInterface keeps the object alive, so the lookup's own
        // reference can go now.
        object->Release();
        if (FAILED(hr)) return hr;
        hr = factory->CreateInstance(pUnkOuter, riid, ppv);
        factory->Release();
        return hr;
    }
    BuiltInClassCreate create;
    // Built-in classes count as in-process servers: a context without CLSCTX_INPROC_SERVER, such
    // as CLSCTX_LOCAL_SERVER alone, does not find them.
    if (!(dwClsContext & CLSCTX_INPROC_SERVER) || !FindBuiltIn(rclsid, &create)) return REGDB_E_CLASSNOTREG;
    if (pUnkOuter) return CLASS_E_NOAGGREGATION;
    return create(riid, ppv);
}

HRESULT CoGetClassObject(REFCLSID rclsid, DWORD, void*, REFIID riid, void** ppv) {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (CurrentApartment() == Apartment::kNone) return CO_E_NOTINITIALIZED;
    // Only registered class objects are returned; a class known only as built-in gives
    // REGDB_E_CLASSNOTREG here.
    IUnknown* object = FindRegistered(rclsid);
    if (!object) return REGDB_E_CLASSNOTREG;
    HRESULT hr = object->QueryInterface(riid, ppv);
    object->Release();
    return hr;
}

HRESULT CoRegisterClassObject(REFCLSID rclsid, IUnknown* pUnk, DWORD, DWORD, DWORD* lpdwRegister) {
    if (!pUnk || !lpdwRegister) return E_INVALIDARG;
    *lpdwRegister = 0;
    if (CurrentApartment() == Apartment::kNone) return CO_E_NOTINITIALIZED;
    ClassTable& table = Classes();
    pUnk->AddRef();
    std::lock_guard lock(table.mutex);
    DWORD cookie = table.next_cookie++;
    table.registered[cookie] = {rclsid, pUnk};
    *lpdwRegister = cookie;
    return S_OK;
}

// No apartment is required to revoke.
HRESULT CoRevokeClassObject(DWORD dwRegister) {
    IUnknown* object = nullptr;
    {
        ClassTable& table = Classes();
        std::lock_guard lock(table.mutex);
        auto found = table.registered.find(dwRegister);
        if (found == table.registered.end()) return E_INVALIDARG;
        object = found->second.object;
        table.registered.erase(found);
    }
    // Released after the lock is dropped, so an object whose destruction calls back into this
    // table does not try to take the mutex this thread already holds.
    object->Release();
    return S_OK;
}

void RegisterBuiltInClass(REFCLSID rclsid, BuiltInClassCreate create) {
    ClassTable& table = Classes();
    std::lock_guard lock(table.mutex);
    table.built_in[rclsid] = std::move(create);
}

bool PostToApartment(DWORD dwThreadId, std::function<void()> work) {
    return platform::com::PostToThreadApartment(dwThreadId, std::move(work));
}
