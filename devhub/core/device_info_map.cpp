#include "devhub/core/device_info_map.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "devhub/support/debug_log.h"
#include "devhub/support/mutex_lock.h"
#include "devhub/support/try_allocate.h"
#include "devhub/discovery/device_list_image.h"
#include "include/devhub.h"
#include "platform/loader/loader.h"
#include "platform/sync/synch.h"

namespace {

// Room for 40 records; grows to the image size when needed.
constexpr size_t kInitialImageCapacity = 40 * sizeof(RKDeviceInfoRecord);

}  // namespace

CDeviceInfoMap::CDeviceInfoMap() : m_hDevListsMutex(CreateMutexW(nullptr, FALSE, nullptr)) {}

CDeviceInfoMap::~CDeviceInfoMap() {
    Uninitialize();
    m_ksCallbacks.Clear();
    if (m_hDevListsMutex != nullptr) CloseHandle(m_hDevListsMutex);
}

HRESULT CDeviceInfoMap::Initialize(IDeviceInfoMapCallback* pCallback, LONG lDeviceTypes) {
    if (m_hDevListsMutex == nullptr) {
        DH_LOG(u"CDeviceInfoMap::Initialize() - !m_hDevListsMutex");
        return E_FAIL;
    }
    CMutexLock lock(m_hDevListsMutex);
    if (!lock.Owns()) return E_FAIL;
    if (m_bInitialized) return S_OK;
    m_pImage.reset(new (std::nothrow) BYTE[kInitialImageCapacity]);
    if (!m_pImage) {
        DH_LOG(u"CDeviceInfoMap::Initialize() - failed to allocate m_sharedMemory");
        return E_FAIL;
    }
    m_cbImageCapacity = kInitialImageCapacity;
    if (pCallback != nullptr) m_pCallback = pCallback;
    Create(GetModuleHandleW(nullptr));
    m_lDeviceTypes = lDeviceTypes;
    m_bInitialized = true;
    return S_OK;
}

HRESULT CDeviceInfoMap::Uninitialize(Retired* pRetired) {
    DeviceTable ended;  // after the lock is released
    CMutexLock lock(m_hDevListsMutex);
    if (!m_bInitialized) return S_OK;
    RetireAll(pRetired, &ended);
    m_pnpList.clear();
    m_pImage.reset();
    m_cbImageCapacity = 0;
    m_cbImageUsed = 0;
    m_lImageVersion = 0;
    Destroy();
    m_bInitialized = false;
    return S_OK;
}

CDeviceInfoMap::DeviceTable CDeviceInfoMap::TakeAllDevices() {
    DeviceTable taken;
    taken.swap(m_devices);
    for (auto& [lDeviceId, pInfo] : taken) pInfo->DropPNPRegistration();
    m_deviceOrder.clear();
    for (auto& list : m_classLists) list.clear();
    m_removedByNotification.clear();
    return taken;
}

// Every device leaves the map: into pRetired when one is given (and still
// empty, so that nothing needs memory), else into *pEnded.
void CDeviceInfoMap::RetireAll(Retired* pRetired, DeviceTable* pEnded) {
    DeviceTable taken = TakeAllDevices();
    if (pRetired != nullptr && pRetired->devices.empty()) {
        pRetired->devices = std::move(taken);
    } else {
        *pEnded = std::move(taken);
    }
}

void CDeviceInfoMap::Empty(Retired* pRetired) {
    DeviceTable ended;  // after the lock is released
    CMutexLock lock(m_hDevListsMutex);
    RetireAll(pRetired, &ended);
}

LONG CDeviceInfoMap::DeviceTotal() {
    CMutexLock lock(m_hDevListsMutex);
    return static_cast<LONG>(m_devices.size());
}

HRESULT CDeviceInfoMap::CopySharedMemory(const void* pImage, BOOL bNotify, Retired* pRetired) {
    if (pImage == nullptr) return E_POINTER;
    Reports reports;
    Retired ended;
    {
        CMutexLock lock(m_hDevListsMutex);
        if (!lock.Owns() || !m_bInitialized) return E_FAIL;
        HRESULT hr = CopyImageBytes(pImage);
        if (FAILED(hr)) return hr;
        hr = m_devices.empty() ? BuildFromImage(bNotify, &reports)
                               : MergeImage(&reports, pRetired != nullptr ? pRetired : &ended);
        if (FAILED(hr)) return E_FAIL;
    }
    ended = {};
    if (m_pCallback != nullptr) m_pCallback->ReleaseSharedMemory();
    Deliver(reports);
    return S_OK;
}

HRESULT CDeviceInfoMap::CopyImageBytes(const void* pImage) {
    DeviceListImageHeader header{};
    std::memcpy(&header, pImage, sizeof(header));
    // A negative size would be read as a huge one.
    if (header.lRecordsByteSize < 0) {
        DH_LOG_VALUE(u"CDeviceInfoMap::CopySharedMemory() - negative image size", header.lRecordsByteSize);
        return E_INVALIDARG;
    }
    const size_t cbRecords = static_cast<size_t>(header.lRecordsByteSize);
    if (m_cbImageCapacity < cbRecords) {
        m_pImage.reset(new (std::nothrow) BYTE[cbRecords]);
        m_cbImageCapacity = m_pImage ? cbRecords : 0;
        m_cbImageUsed = 0;
        if (!m_pImage) {
            DH_LOG(u"CDeviceInfoMap::CopySharedMemory() - failed to allocate m_sharedMemory");
            return E_FAIL;
        }
    }
    m_lImageVersion = header.lVersion;
    m_cbImageUsed = cbRecords;
    if (cbRecords != 0) {
        std::memcpy(m_pImage.get(), static_cast<const BYTE*>(pImage) + kDeviceListImageRecordsOffset, cbRecords);
    }
    return S_OK;
}

const RKDeviceInfoRecord* CDeviceInfoMap::ImageRecords(size_t* pCount) const {
    *pCount = m_cbImageUsed / sizeof(RKDeviceInfoRecord);
    return reinterpret_cast<const RKDeviceInfoRecord*>(m_pImage.get());
}

HRESULT CDeviceInfoMap::BuildFromImage(BOOL bNotify, Reports* pReports) {
    size_t count = 0;
    const RKDeviceInfoRecord* pRecords = ImageRecords(&count);
    // A torn list is not built from: the next image will be whole.
    if (m_cbImageUsed % sizeof(RKDeviceInfoRecord) != 0) count = 0;
    Reports* pArrivals = nullptr;
    if (bNotify) {
        if (!TryAllocate([&] { pReports->reserve(1); })) return E_FAIL;
        pReports->push_back({Report::Kind::kReset, 0, 0, 0});
        pArrivals = pReports;
    }
    for (size_t i = 0; i < count; ++i) {
        if (m_removedByNotification.count(pRecords[i].lDeviceId) == 0) AddReportedDevice(pRecords[i], pArrivals);
    }
    return S_OK;
}

// Known devices are marked as seen in a first pass, the unseen ones removed,
// and only then the new ones added, so that removals are reported first and
// every step that needs memory comes before the change it makes.
HRESULT CDeviceInfoMap::MergeImage(Reports* pReports, Retired* pRetired) {
    std::vector<LONG> gone;
    if (!MakeRoomToRetire(m_devices.size(), pRetired) || !TryAllocate([&] {
            gone.reserve(m_devices.size());
            pReports->reserve(m_devices.size());
        })) {
        return E_FAIL;
    }
    if (++m_ulMergeNumber == 0) ++m_ulMergeNumber;  // 0 is every new device's mark
    size_t count = 0;
    const RKDeviceInfoRecord* pRecords = ImageRecords(&count);
    for (size_t i = 0; i < count; ++i) {
        CDeviceInfo* pInfo = Find(pRecords[i].lDeviceId);
        // Listed twice: the first record counts.
        if (pInfo != nullptr && pInfo->MarkSeenInMerge(m_ulMergeNumber)) pInfo->RefreshExclusions(pRecords[i]);
    }
    for (LONG lDeviceId : m_deviceOrder) {
        if (!Find(lDeviceId)->SeenInMerge(m_ulMergeNumber)) gone.push_back(lDeviceId);
    }
    for (LONG lDeviceId : gone) RemoveDevice(lDeviceId, pReports, pRetired);
    for (size_t i = 0; i < count; ++i) {
        const RKDeviceInfoRecord& record = pRecords[i];
        if (Find(record.lDeviceId) == nullptr && m_removedByNotification.count(record.lDeviceId) == 0) {
            AddReportedDevice(record, pReports);
        }
    }
    return S_OK;
}

// Room is made first, so that once the device is in the table nothing can
// fail; a device that does not fit is left out.
bool CDeviceInfoMap::AddDevice(const RKDeviceInfoRecord& record) {
    if (m_devices.count(record.lDeviceId) != 0) return false;
    std::unique_ptr<CDeviceInfo> info(new (std::nothrow) CDeviceInfo(record));
    if (!info) return false;
    const LONG lDeviceClass = info->DeviceClass();
    // Only the maker's cameras are listed; other cameras still report DT_VIDEO.
    std::vector<LONG>* pList =
        lDeviceClass == DT_VIDEO && record.lIsMakersDevice == 0 ? nullptr : ClassList(lDeviceClass);
    return TryAllocate([&] {
        ReserveOneMore(&m_deviceOrder);
        if (pList != nullptr) ReserveOneMore(pList);
        m_devices.emplace(record.lDeviceId, std::move(info));  // has no effect if it throws
        m_deviceOrder.push_back(record.lDeviceId);
        if (pList != nullptr) pList->push_back(record.lDeviceId);
    });
}

// Adds the device and, when pArrivals is given, its arrival report: both or
// neither.
bool CDeviceInfoMap::AddReportedDevice(const RKDeviceInfoRecord& record, Reports* pArrivals) {
    if (pArrivals != nullptr && !TryAllocate([&] { ReserveOneMore(pArrivals); })) return false;
    if (!AddDevice(record)) return false;
    if (pArrivals != nullptr) {
        pArrivals->push_back({Report::Kind::kArrival, record.lDeviceId, Find(record.lDeviceId)->DeviceClass(), 0});
    }
    return true;
}

// Reserves the retired table so that RemoveDevice cannot fail half-way.
bool CDeviceInfoMap::MakeRoomToRetire(size_t nDevices, Retired* pRetired) {
    return TryAllocate([&] { pRetired->devices.reserve(pRetired->devices.size() + nDevices); });
}

// Needs room made by MakeRoomToRetire and for its report: moving the entry
// over then neither allocates nor rehashes.
void CDeviceInfoMap::RemoveDevice(LONG lDeviceId, Reports* pReports, Retired* pRetired) {
    auto found = m_devices.find(lDeviceId);
    if (found == m_devices.end()) return;
    const LONG lDeviceClass = found->second->DeviceClass();
    found->second->DropPNPRegistration();
    pRetired->devices.insert(m_devices.extract(found));
    std::erase(m_deviceOrder, lDeviceId);
    if (std::vector<LONG>* pList = ClassList(lDeviceClass)) std::erase(*pList, lDeviceId);
    pReports->push_back({Report::Kind::kRemoval, lDeviceId, lDeviceClass, 0});
}

void CDeviceInfoMap::Deliver(const Reports& reports) {
    if (m_pCallback == nullptr) return;
    for (const Report& report : reports) {
        switch (report.kind) {
            case Report::Kind::kReset: m_pCallback->OnDeviceListReset(); break;
            case Report::Kind::kArrival: m_pCallback->OnDeviceArrival(report.lDeviceId, report.lDeviceClass); break;
            case Report::Kind::kRemoval: m_pCallback->OnDeviceRemoval(report.lDeviceId, report.lDeviceClass); break;
            case Report::Kind::kPnPEvent:
                m_pCallback->OnDevicePnPEvent(report.lDeviceId, report.lDeviceClass, report.lEvent);
                break;
        }
    }
}

CDeviceInfo* CDeviceInfoMap::Find(LONG lDeviceId) const {
    auto found = m_devices.find(lDeviceId);
    return found == m_devices.end() ? nullptr : found->second.get();
}

std::vector<LONG>* CDeviceInfoMap::ClassList(LONG lDeviceClass) {
    switch (lDeviceClass) {
        case DT_VIDEO: return &m_classLists[0];
        case DT_MICROPHONE: return &m_classLists[1];
        case DT_SPEAKER: return &m_classLists[2];
        case DT_HID: return &m_classLists[3];
        default: return nullptr;
    }
}
