// A core device manager for tests of the public objects: counts the calls
// they make, keeps the registered callbacks and raises events on request.
#pragma once

#include <algorithm>
#include <vector>

#include "devhub/support/rk_device_manager.h"

namespace devhub_test {

// Stands in for the core device manager. Each lifecycle call bumps its own counter, the hr fields
// choose what Initialize and the queries answer, and callbacks are accepted only between a
// successful Initialize and Uninitialize. That lets a test check both the order and the number of
// calls the public objects make on the core.
class FakeCore : public IRKDeviceManager {
public:
    // Marks the core initialized only when hrInitialize is a success code. With hrInitialize set
    // to E_FAIL, bInitialized stays false, so every later RegisterCallback and UnregisterCallback
    // fails as well.
    LONG Initialize(LONG lDeviceTypes) override {
        ++nInitialize;
        lInitializedTypes = lDeviceTypes;
        bInitialized = SUCCEEDED(hrInitialize);
        return hrInitialize;
    }
    LONG Uninitialize() override {
        ++nUninitialize;
        bInitialized = false;
        return S_OK;
    }
    // Answers E_FAIL once Uninitialize has run, or when Initialize failed, so a test can tell
    // whether Release came before or after Uninitialize.
    LONG Release() override {
        ++nRelease;
        return bInitialized ? S_OK : E_FAIL;
    }
    LONG RegisterCallback(IRKDeviceManagerCallback* pCallback) override {
        if (!bInitialized) return E_FAIL;
        callbacks.push_back(pCallback);
        return S_OK;
    }
    // A pointer never registered, or one already removed, fails with E_FAIL. Only the first
    // matching entry is erased, so a callback registered twice needs two calls before it is gone.
    LONG UnregisterCallback(IRKDeviceManagerCallback* pCallback) override {
        auto found = std::find(callbacks.begin(), callbacks.end(), pCallback);
        if (!bInitialized || found == callbacks.end()) return E_FAIL;
        callbacks.erase(found);
        return S_OK;
    }
    // As the core does: a callback unregistered by an earlier one is skipped.
    void RaiseArrival(LONG lDeviceId, LONG lClass) {
        // Loops over a copy, because a callback that unregisters one from inside OnDeviceArrival
        // changes the live vector and would invalidate its iterators. For example, with [A, B], if
        // A unregisters B, only A is called.
        const auto copy = callbacks;
        for (auto* pCallback : copy) {
            if (std::find(callbacks.begin(), callbacks.end(), pCallback) != callbacks.end()) {
                pCallback->OnDeviceArrival(lDeviceId, lClass);
            }
        }
    }
    // Writes a count of two for any device type, while hrQuery alone decides the result, so a test
    // can make the query fail even though a count was written.
    LONG GetDeviceCount(LONG, LONG* plCount) override {
        *plCount = 2;
        return hrQuery;
    }

    LONG Reserved3(LONG) override { return S_OK; }
    LONG Reserved6(LONG, LONG) override { return S_OK; }
    LONG GetDeviceTypeManager(LONG, void**) override { return E_NOTIMPL; }
    LONG ReleaseDeviceTypeManager(LONG, LONG) override { return S_OK; }
    LONG GetKSDevManager(IKSDevManager**) override { return E_FAIL; }
    LONG GetDeviceByIndex(LONG, LONG, LONG*) override { return hrQuery; }
    LONG GetDeviceFriendlyName(LONG, WCHAR*, DWORD*) override { return hrQuery; }
    LONG GetDevicePath(LONG, WCHAR*, DWORD*) override { return hrQuery; }
    LONG GetDeviceType(LONG, LONG*) override { return hrQuery; }
    LONG GetDeviceVidPidRev(LONG, ULONG*, ULONG*, ULONG*) override { return hrQuery; }
    LONG GetDeliveredFrameCount(LONG, LONG*) override { return S_OK; }
    LONG GetKsProperty(LONG, const GUID*, ULONG, void*, ULONG, ULONG*) override { return S_OK; }
    LONG GetDriverVersion(LONG, ULONG*, ULONG*, ULONG*, ULONG*) override { return S_OK; }
    LONG Reserved19(LONG, LONG, LONG, LONG, LONG) override { return S_OK; }
    LONG Reserved20(LONG, LONG) override { return S_OK; }
    LONG Reserved21(LONG, LONG, LONG, LONG) override { return S_OK; }
    LONG Reserved22(LONG, LONG, LONG, LONG) override { return S_OK; }
    LONG Reserved23(LONG, LONG, LONG, LONG) override { return S_OK; }
    LONG GetDeviceUsage(LONG, DWORD*, BYTE*) override { return S_OK; }
    LONG Reserved25(LONG, LONG) override { return S_OK; }
    LONG Reserved26(LONG, LONG, LONG) override { return S_OK; }
    LONG Reserved27(LONG, LONG, LONG, LONG) override { return S_OK; }
    LONG Reserved28(LONG, LONG, LONG, LONG) override { return S_OK; }
    LONG RegisterForPNPEvents(LONG) override { return S_OK; }
    LONG DeregisterPNPEvents(LONG) override { return S_OK; }
    LONG EnablePowerEvents() override { return S_OK; }
    LONG DisablePowerEvents() override { return S_OK; }
    LONG Reserved33(LONG, LONG, LONG, LONG) override { return S_OK; }
    LONG Reserved34(LONG) override { return S_OK; }
    LONG Reserved35(LONG, LONG, LONG, LONG) override { return S_OK; }
    LONG Reserved36(LONG, LONG, LONG) override { return S_OK; }
    LONG Reserved37(LONG, LONG, LONG) override { return S_OK; }

    // Set by a test before the object under test initializes the core; Initialize returns it
    // unchanged.
    HRESULT hrInitialize = S_OK;
    // Shared result for the per-device query stubs, so one field makes every such query fail at
    // once.
    HRESULT hrQuery = S_OK;
    bool bInitialized = false;
    int nInitialize = 0;
    int nUninitialize = 0;
    int nRelease = 0;
    LONG lInitializedTypes = 0;
    // Raw pointers in registration order, duplicates kept; the fake owns none of them.
    std::vector<IRKDeviceManagerCallback*> callbacks;
};

}  // namespace devhub_test
