// Stands between the device explorer and the core device manager: owns the
// explorer, turns its records into the device list image and rebuilds that
// image whenever the explorer reports a change, then tells the core.
//
// Created with a plain allocation and deleted through Release().
#pragma once

#include <vector>

#include "devhub/discovery/dev_explorer.h"
#include "devhub/discovery/dev_explorer_callback.h"
#include "devhub/discovery/device_list_image_store.h"
#include "devhub/discovery/rk_service_helper_interfaces.h"

class CRKServiceHelper final : public IRKSericeHelper, public IDevExplorerCallback {
public:
    CRKServiceHelper() = default;
    CRKServiceHelper(const CRKServiceHelper&) = delete;
    CRKServiceHelper& operator=(const CRKServiceHelper&) = delete;

    HRESULT Initialize(IRKSericeHelperCallback* pCallback, BOOL bMonitorAllInterfaces) override;
    HRESULT Uninitialize() override;
    HRESULT Release() override;
    HRESULT GetSharedMemory(void** ppImage) override;
    HRESULT ReleaseSharedMemory(void* pImage) override;

    void OnDeviceListChanged(BOOL bResetMap) override;

    // The owned explorer, for diagnostics and tests.
    CDevExplorer& Explorer() { return m_devExplorer; }

private:
    ~CRKServiceHelper() = default;
    // Builds a new image from the explorer; on failure the previous image
    // stays current.
    HRESULT PopulateDeviceList();
    HRESULT CollectDeviceIds(std::vector<LONG>* pIds);

    CDevExplorer m_devExplorer;
    IRKSericeHelperCallback* m_pCallback = nullptr;
    bool m_bInitialized = false;
    CDeviceListImageStore m_sharedMemory;
};
