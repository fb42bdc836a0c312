/*
 * Sits between the explorer and the core. Initialize borrows the callback, clears the image store,
 * starts the explorer with this object as its callback, and builds the first image. Each rebuild,
 * at start or on a change report, collects every record ID and allocates a zeroed image sized for
 * that count. It writes the header and one record per ID in ID order, then publishes the image.
 * Only a published image is passed on to the callback, and readers on other threads take and
 * return images through the store.
 */
#include "devhub/discovery/rk_service_helper.h"

#include <cstring>
#include <new>

#include "devhub/support/debug_log.h"
#include "devhub/discovery/device_id_collector.h"
#include "devhub/discovery/device_list_image.h"
#include "devhub/discovery/explorer_device_types.h"

HRESULT CRKServiceHelper::Initialize(IRKSericeHelperCallback* pCallback, BOOL bMonitorAllInterfaces) {
    // A second call keeps the first callback and monitoring choice.
    if (m_bInitialized) return S_OK;
    if (!pCallback) {
        DH_LOG(u"CRKServiceHelper::Initialize() - !pCRKServiceHelperCbk");
        return E_FAIL;
    }
    m_pCallback = pCallback;
    // Starting empty means GetSharedMemory yields null until the first image is published.
    m_sharedMemory.Clear();
    if (FAILED(m_devExplorer.Initialize(this, bMonitorAllInterfaces))) {
        DH_LOG(u"CRKServiceHelper::Initialize() - failed to m_devExplorer.Initialize");
        return E_FAIL;
    }
    if (FAILED(PopulateDeviceList())) {
        DH_LOG(u"CRKServiceHelper::Initialize() - failed to PopulateDeviceList");
        // m_bInitialized stays false, so a later Initialize runs the whole setup again.
        m_devExplorer.Uninitialize();
        return E_FAIL;
    }
    m_bInitialized = true;
    return S_OK;
}

HRESULT CRKServiceHelper::Uninitialize() {
    if (!m_bInitialized) return S_OK;
    // Cleared first, so a change report handled after this point notifies nobody.
    m_pCallback = nullptr;
    m_bInitialized = false;
    m_devExplorer.Uninitialize();
    m_sharedMemory.Clear();
    return S_OK;
}

HRESULT CRKServiceHelper::Release() {
    // The destructor is private, so this is the only way to destroy the helper.
    delete this;
    return S_OK;
}

HRESULT CRKServiceHelper::GetSharedMemory(void** ppImage) {
    // A null ppImage is ignored and the call still returns S_OK.
    if (ppImage) *ppImage = m_sharedMemory.Acquire();
    return S_OK;
}

HRESULT CRKServiceHelper::ReleaseSharedMemory(void* pImage) {
    m_sharedMemory.Release(pImage);
    return S_OK;
}

void CRKServiceHelper::OnDeviceListChanged(BOOL bResetMap) {
    // A failed rebuild keeps the previous image current and the core is not told.
    if (FAILED(PopulateDeviceList())) return;
    if (m_pCallback) m_pCallback->OnSharedMemoryChanged(m_sharedMemory.Current(), bResetMap);
}

HRESULT CRKServiceHelper::CollectDeviceIds(std::vector<LONG>* pIds) {
    const HRESULT hr = ::CollectDeviceIds(
        [this](DWORD* pdwCount, LONG* plIds, DWORD* pdwNeeded) {
            return m_devExplorer.EnumerateLUIDs(RKDM_DEV_TYPE_ALL, pdwCount, plIds, pdwNeeded);
        },
        pIds);
    // The log texts name PopulateDeviceList, the only caller shown.
    if (hr == E_OUTOFMEMORY)
        DH_LOG(u"CRKServiceHelper::PopulateDeviceList() - !pDevLuid");
    else if (FAILED(hr))
        DH_LOG(u"CRKServiceHelper::PopulateDeviceList() - failed to EnumerateLUIDs(RKDM_DEV_TYPE_ALL)");
    return hr;
}

HRESULT CRKServiceHelper::PopulateDeviceList() {
    std::vector<LONG> ids;
    HRESULT hr = CollectDeviceIds(&ids);
    if (FAILED(hr)) return hr;

    const size_t byteSize = DeviceListImageByteSize(ids.size());
    CDeviceListImageStore::Image pImage(new (std::nothrow) BYTE[byteSize]);
    if (!pImage) {
        DH_LOG(u"CRKServiceHelper::PopulateDeviceList() - !m_pSharedMemory");
        return E_OUTOFMEMORY;
    }
    std::memset(pImage.get(), 0, byteSize);
    // The length covers only the record area: 3 IDs give 3 × 1664 = 4992 bytes.
    const DeviceListImageHeader header{kDeviceListImageVersion,
                                       static_cast<LONG>(ids.size() * sizeof(RKDeviceInfoRecord))};
    std::memcpy(pImage.get(), &header, sizeof(header));

    BYTE* pRecords = pImage.get() + kDeviceListImageRecordsOffset;
    for (size_t i = 0; i < ids.size(); ++i) {
        RKDeviceInfoRecord record;
        // One unreadable record abandons the whole image, and nothing is published.
        if (FAILED(m_devExplorer.GetLUIDInfo(ids[i], &record))) {
            DH_LOG(u"CRKServiceHelper::PopulateDeviceList() - failed to GetLUIDInfo");
            return E_FAIL;
        }
        std::memcpy(pRecords + i * sizeof(RKDeviceInfoRecord), &record, sizeof(record));
    }
    // The store's failure to publish is reported as out of memory.
    if (!m_sharedMemory.Publish(std::move(pImage))) {
        DH_LOG(u"CRKServiceHelper::PopulateDeviceList() - !m_pSharedMemory");
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
