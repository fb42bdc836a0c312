// A service helper for tests: publishes images the test writes, on the
// test's thread, and checks that every image handed out is given back.
#pragma once

#include <list>
#include <mutex>
#include <vector>

#include "devhub/core/tests/support/device_images.h"
#include "devhub/discovery/rk_service_helper_interfaces.h"

namespace devhub_test {

class FakeServiceHelper : public IRKSericeHelper {
public:
    HRESULT Initialize(IRKSericeHelperCallback* pCallback, BOOL bMonitorAllInterfaces) override;
    HRESULT Uninitialize() override;
    HRESULT Release() override;  // the test owns the fake: only counted
    HRESULT GetSharedMemory(void** ppImage) override;
    HRESULT ReleaseSharedMemory(void* pImage) override;

    // Makes devices the current image; with bNotify tells the core (as the
    // explorer's thread would).
    void Publish(const std::vector<TestDevice>& devices, bool bResetMap = false, bool bNotify = true);

    HRESULT hrInitialize = S_OK;
    int nInitializeCalls = 0;
    int nReleaseCalls = 0;
    BOOL bMonitorAll = FALSE;
    int OutstandingImages() const;
    int ImageRequests() const;
    // Whether Uninitialize has been called (from any thread).
    bool Uninitialized() const;

private:
    mutable std::mutex m_mutex;
    IRKSericeHelperCallback* m_pCallback = nullptr;
    std::list<std::vector<BYTE>> m_images;  // every image stays valid to the end
    void* m_pCurrent = nullptr;
    int m_nOutstanding = 0;
    int m_nRequests = 0;
    bool m_bUninitialized = false;
};

// The helper the next core made by MakeCoreWithFake() gets.
FakeServiceHelper*& CurrentFakeHelper();
IRKSericeHelper* CreateFakeHelper();

}  // namespace devhub_test
