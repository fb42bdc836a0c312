/*
 * Each image is kept as an entry with a flag marking it current and a hold count. Publishing or
 * clearing only retires the current entry. Publish, Clear and Release each end by dropping entries
 * that are neither current nor held.
 */
#include "devhub/discovery/device_list_image_store.h"

#include <algorithm>
#include <new>

bool CDeviceListImageStore::Publish(Image pImage) {
    std::lock_guard lock(m_mutex);
    try {
        // Reserving first means push_back cannot throw after the current image has been retired.
        m_images.reserve(m_images.size() + 1);
    } catch (const std::bad_alloc&) {
        return false;
    }
    RetireCurrentLocked();
    m_pSharedMemory = pImage.get();
    m_images.push_back(Entry{std::move(pImage), 0, true});
    DropUnusedLocked();
    return true;
}

void CDeviceListImageStore::Clear() {
    std::lock_guard lock(m_mutex);
    RetireCurrentLocked();
    DropUnusedLocked();
}

void* CDeviceListImageStore::Acquire() {
    std::lock_guard lock(m_mutex);
    for (Entry& entry : m_images)
        if (entry.bCurrent) {
            ++entry.nHolds;
            return entry.pImage.get();
        }
    return nullptr;
}

void CDeviceListImageStore::Release(void* pImage) {
    std::lock_guard lock(m_mutex);
    for (Entry& entry : m_images)
        if (entry.pImage.get() == pImage && entry.nHolds > 0) {
            --entry.nHolds;
            break;
        }
    DropUnusedLocked();
}

void* CDeviceListImageStore::Current() const {
    std::lock_guard lock(m_mutex);
    return m_pSharedMemory;
}

void CDeviceListImageStore::RetireCurrentLocked() {
    for (Entry& entry : m_images) entry.bCurrent = false;
    m_pSharedMemory = nullptr;
}

void CDeviceListImageStore::DropUnusedLocked() {
    std::erase_if(m_images, [](const Entry& e) { return !e.bCurrent && e.nHolds == 0; });
}
