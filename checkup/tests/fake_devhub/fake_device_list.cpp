/*
 * Keeps the fake library's devices in one vector guarded by a mutex and answers the device-manager
 * queries from it. Each mutator and query holds the lock for its whole run. The private lookup by
 * id takes no lock and is called only with the lock held. The queries return E_INVALIDARG, with
 * outputs untouched, for an unknown class, an unknown id, a null output or a too-small name
 * buffer, and S_OK otherwise.
 */
#include "checkup/tests/fake_devhub/fake_device_list.h"

#include <algorithm>

namespace {

// Only these four classes are valid for counting and index lookup; any other gives E_INVALIDARG.
bool IsDeviceClass(LONG lDeviceType) {
    return lDeviceType == DT_VIDEO || lDeviceType == DT_MICROPHONE || lDeviceType == DT_SPEAKER ||
           lDeviceType == DT_HID;
}

}  // namespace

// Ids are not checked for duplicates; Find returns the first entry with a given id.
void FakeDeviceList::Add(FakeDeviceEntry entry) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_devices.push_back(std::move(entry));
}

// Removes every entry carrying this id.
void FakeDeviceList::Remove(LONG lDeviceId) {
    std::lock_guard<std::mutex> guard(m_lock);
    std::erase_if(m_devices, [&](const FakeDeviceEntry& entry) { return entry.lDeviceId == lDeviceId; });
}

void FakeDeviceList::Clear() {
    std::lock_guard<std::mutex> guard(m_lock);
    m_devices.clear();
}

// Takes no lock itself; callers hold m_lock, and the pointer stays valid only while they do.
const FakeDeviceEntry* FakeDeviceList::Find(LONG lDeviceId) const {
    for (const FakeDeviceEntry& entry : m_devices)
        if (entry.lDeviceId == lDeviceId) return &entry;
    return nullptr;
}

LONG FakeDeviceList::Count(LONG lDeviceType, LONG* plCount) const {
    if (!IsDeviceClass(lDeviceType) || plCount == nullptr) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_lock);
    *plCount = static_cast<LONG>(std::count_if(m_devices.begin(), m_devices.end(), [&](const FakeDeviceEntry& entry) {
        return entry.lDeviceType == lDeviceType;
    }));
    return S_OK;
}

LONG FakeDeviceList::ByIndex(LONG lDeviceType, LONG lIndex, LONG* plDeviceId) const {
    if (!IsDeviceClass(lDeviceType) || plDeviceId == nullptr) return E_INVALIDARG;
    std::lock_guard<std::mutex> guard(m_lock);
    // The index counts only devices of the requested class, in insertion order. For video 1,
    // microphone 2, video 3, index 1 gives id 3. A negative or too-large index falls through to
    // E_INVALIDARG.
    LONG lSeen = 0;
    for (const FakeDeviceEntry& entry : m_devices) {
        if (entry.lDeviceType != lDeviceType) continue;
        if (lSeen++ == lIndex) {
            *plDeviceId = entry.lDeviceId;
            return S_OK;
        }
    }
    return E_INVALIDARG;
}

LONG FakeDeviceList::FriendlyName(LONG lDeviceId, WCHAR* pszName, ULONG* pdwWords) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const FakeDeviceEntry* entry = Find(lDeviceId);
    if (entry == nullptr || pszName == nullptr || pdwWords == nullptr) return E_INVALIDARG;
    // The capacity counts the terminator, so a 13-character name needs 14. On success the returned
    // count excludes the terminator; on a short buffer the caller is not told the size it needs.
    if (*pdwWords <= entry->name.size()) return E_INVALIDARG;
    std::copy(entry->name.begin(), entry->name.end(), pszName);
    pszName[entry->name.size()] = 0;
    *pdwWords = static_cast<ULONG>(entry->name.size());
    return S_OK;
}

LONG FakeDeviceList::Type(LONG lDeviceId, LONG* plDeviceType) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const FakeDeviceEntry* entry = Find(lDeviceId);
    if (entry == nullptr || plDeviceType == nullptr) return E_INVALIDARG;
    *plDeviceType = entry->lDeviceType;
    return S_OK;
}

LONG FakeDeviceList::VidPidRev(LONG lDeviceId, ULONG* pVid, ULONG* pPid, ULONG* pRev) const {
    std::lock_guard<std::mutex> guard(m_lock);
    const FakeDeviceEntry* entry = Find(lDeviceId);
    if (entry == nullptr || pVid == nullptr || pPid == nullptr || pRev == nullptr) return E_INVALIDARG;
    *pVid = entry->nVid;
    *pPid = entry->nPid;
    *pRev = 1;
    return S_OK;
}
