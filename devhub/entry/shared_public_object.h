// One of the factory's shared public objects: made on its first request,
// counted, and destroyed with its last release.
#pragma once

#include "devhub/support/rk_device_manager.h"
#include "platform/types/wintypes.h"

template <typename T>
class CSharedPublicObject {
public:
    using Create = T* (*)(IRKDeviceManager* pDeviceManager);
    using Destroy = void (*)(T* pObject);

    CSharedPublicObject(Create create, Destroy destroy) : m_create(create), m_destroy(destroy) {}
    ~CSharedPublicObject() { Drop(); }
    CSharedPublicObject(const CSharedPublicObject&) = delete;
    CSharedPublicObject& operator=(const CSharedPublicObject&) = delete;

    // The object bound to pDeviceManager, counted once more; null (and not
    // counted) when it cannot be made.
    T* Get(IRKDeviceManager* pDeviceManager) {
        if (m_pObject == nullptr) m_pObject = m_create(pDeviceManager);
        if (m_pObject != nullptr) ++m_nRefs;
        return m_pObject;
    }
    // One count less; the last destroys the object.
    void Release() {
        if (m_nRefs > 0 && --m_nRefs == 0) Drop();
    }
    bool InUse() const { return m_nRefs != 0; }
    // Destroys the object whatever its count.
    void Drop() {
        if (m_pObject != nullptr) m_destroy(m_pObject);
        m_pObject = nullptr;
        m_nRefs = 0;
    }

private:
    Create m_create;
    Destroy m_destroy;
    T* m_pObject = nullptr;
    LONG m_nRefs = 0;
};
