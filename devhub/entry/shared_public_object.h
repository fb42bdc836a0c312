// One of the factory's shared public objects: made on its first request,
// counted, and handed back for destruction with its last release.
#pragma once

#include "devhub/support/rk_device_manager.h"
#include "platform/types/wintypes.h"

// Not guarded: its owner holds its own lock around every call except
// Destroy, which it makes after letting that lock go (destroying an object
// may wait for an event being delivered on another thread, whose sink may
// call the owner).
template <typename T>
class CSharedPublicObject {
public:
    using Create = T* (*)(IRKDeviceManager* pDeviceManager);
    using Destroyer = void (*)(T* pObject);

    CSharedPublicObject(Create create, Destroyer destroy) : m_create(create), m_destroy(destroy) {}
    ~CSharedPublicObject() { Destroy(Take()); }
    CSharedPublicObject(const CSharedPublicObject&) = delete;
    CSharedPublicObject& operator=(const CSharedPublicObject&) = delete;

    // The object bound to pDeviceManager, counted once more; null (and not
    // counted) when it cannot be made.
    T* Get(IRKDeviceManager* pDeviceManager) {
        if (m_pObject == nullptr) m_pObject = m_create(pDeviceManager);
        if (m_pObject != nullptr) ++m_nRefs;
        return m_pObject;
    }
    // One count less; the last one hands the object over for Destroy.
    T* Release() {
        if (m_nRefs > 0 && --m_nRefs == 0) return Take();
        return nullptr;
    }
    bool InUse() const { return m_nRefs != 0; }
    // Hands the object over for Destroy whatever its count.
    T* Take() {
        T* pObject = m_pObject;
        m_pObject = nullptr;
        m_nRefs = 0;
        return pObject;
    }
    void Destroy(T* pObject) const {
        if (pObject != nullptr) m_destroy(pObject);
    }

private:
    Create m_create;
    Destroyer m_destroy;
    T* m_pObject = nullptr;
    LONG m_nRefs = 0;
};
