/*
 * Registers a module's class objects with the runtime and revokes them again. RegisterClassObjects
 * creates each object, registers it and keeps its cookie, revoking all earlier registrations at
 * the first failure. RevokeClassObjects revokes by those cookies, and the destructor also runs it.
 */
#include "platform/atl/atl_module.h"

CAtlExeModule::~CAtlExeModule() { RevokeClassObjects(); }

HRESULT CAtlExeModule::RegisterClassObjects(DWORD dwClsContext, DWORD dwFlags) {
    // A second call while registered returns S_FALSE and registers nothing twice.
    if (m_registered) return S_FALSE;
    for (const ClassObjectEntry& entry : m_classes) {
        IUnknown* object = entry.create_class_object != nullptr ? entry.create_class_object() : nullptr;
        if (object == nullptr) {
            RevokeClassObjects();
            return E_OUTOFMEMORY;
        }
        DWORD cookie = 0;
        const HRESULT hr = CoRegisterClassObject(*entry.clsid, object, dwClsContext, dwFlags, &cookie);
        // CoRegisterClassObject keeps its own reference on success, so the creator's reference is
        // released in either case.
        object->Release();
        if (FAILED(hr)) {
            RevokeClassObjects();
            return hr;
        }
        m_cookies.push_back(cookie);
    }
    m_registered = true;
    return S_OK;
}

HRESULT CAtlExeModule::RevokeClassObjects() {
    for (DWORD cookie : m_cookies) CoRevokeClassObject(cookie);
    m_cookies.clear();
    m_registered = false;
    return S_OK;
}
