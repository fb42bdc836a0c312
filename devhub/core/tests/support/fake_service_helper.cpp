/*
 * Fakes the service helper with images the test publishes. Publish keeps every image alive in a
 * list, makes the new one current and, outside the lock, calls the registered callback.
 * GetSharedMemory hands out the current image and counts it as outstanding until
 * ReleaseSharedMemory returns it, so OutstandingImages is zero once every image handed out has
 * come back. Uninitialize drops the callback, after which Publish notifies nobody.
 */
#include "devhub/core/tests/support/fake_service_helper.h"

namespace devhub_test {

HRESULT FakeServiceHelper::Initialize(IRKSericeHelperCallback* pCallback, BOOL bMonitorAllInterfaces) {
    std::lock_guard lock(m_mutex);
    ++nInitializeCalls;
    bMonitorAll = bMonitorAllInterfaces;
    // A failing hrInitialize still counts the call and records the flag, but stores no callback.
    if (FAILED(hrInitialize)) return hrInitialize;
    m_pCallback = pCallback;
    return S_OK;
}

HRESULT FakeServiceHelper::Uninitialize() {
    std::lock_guard lock(m_mutex);
    m_pCallback = nullptr;
    m_bUninitialized = true;
    return S_OK;
}

bool FakeServiceHelper::Uninitialized() const {
    std::lock_guard lock(m_mutex);
    return m_bUninitialized;
}

HRESULT FakeServiceHelper::Release() {
    std::lock_guard lock(m_mutex);
    ++nReleaseCalls;
    return S_OK;
}

HRESULT FakeServiceHelper::GetSharedMemory(void** ppImage) {
    std::lock_guard lock(m_mutex);
    ++m_nRequests;
    *ppImage = m_pCurrent;
    // A null image is not counted, matching ReleaseSharedMemory, which skips null too.
    if (m_pCurrent != nullptr) ++m_nOutstanding;
    return S_OK;
}

HRESULT FakeServiceHelper::ReleaseSharedMemory(void* pImage) {
    std::lock_guard lock(m_mutex);
    if (pImage != nullptr) --m_nOutstanding;
    return S_OK;
}

void FakeServiceHelper::Publish(const std::vector<TestDevice>& devices, bool bResetMap, bool bNotify) {
    IRKSericeHelperCallback* pCallback = nullptr;
    void* pImage = nullptr;
    {
        std::lock_guard lock(m_mutex);
        m_images.push_back(MakeImage(devices));
        m_pCurrent = pImage = m_images.back().data();
        pCallback = m_pCallback;
    }
    // Called outside the lock, so a callback that calls GetSharedMemory can take the same mutex
    // without deadlocking.
    if (bNotify && pCallback != nullptr) pCallback->OnSharedMemoryChanged(pImage, bResetMap ? TRUE : FALSE);
}

int FakeServiceHelper::OutstandingImages() const {
    std::lock_guard lock(m_mutex);
    return m_nOutstanding;
}

int FakeServiceHelper::ImageRequests() const {
    std::lock_guard lock(m_mutex);
    return m_nRequests;
}

// A function-local static returned by reference, so a test installs its fake by assigning to it;
// it starts null.
FakeServiceHelper*& CurrentFakeHelper() {
    static FakeServiceHelper* pHelper = nullptr;
    return pHelper;
}

IRKSericeHelper* CreateFakeHelper() { return CurrentFakeHelper(); }

}  // namespace devhub_test
