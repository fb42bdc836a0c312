/*
 * Implements a connection point that keeps one reference on each advised sink's event interface,
 * keyed by an increasing cookie, plus a pointer to its container that Disconnect clears. Every map
 * and container access happens under m_mutex. Sink calls and releases happen after the lock is
 * dropped: Raise works on a referenced snapshot, while Unadvise and Disconnect remove entries
 * before releasing them. Once the point is disconnected, Advise and GetConnectionPointContainer
 * answer E_UNEXPECTED.
 */
#include "platform/com/connection_point.h"

#include <vector>

ComPtr<ConnectionPoint> ConnectionPoint::Create(const IID& event_iid, IConnectionPointContainer* container) {
    return ComPtr<ConnectionPoint>::Adopt(new ConnectionPoint(event_iid, container));
}

// Releases any sinks still advised when the last reference goes.
ConnectionPoint::~ConnectionPoint() { Disconnect(); }

HRESULT ConnectionPoint::GetConnectionInterface(IID* pIID) {
    if (pIID == nullptr) return E_POINTER;
    *pIID = m_iid;
    return S_OK;
}

HRESULT ConnectionPoint::GetConnectionPointContainer(IConnectionPointContainer** ppCPC) {
    if (ppCPC == nullptr) return E_POINTER;
    std::lock_guard lock(m_mutex);
    *ppCPC = m_pContainer;
    // After Disconnect, *ppCPC has just been set to null by the line above.
    if (m_pContainer == nullptr) return E_UNEXPECTED;
    m_pContainer->AddRef();
    return S_OK;
}

HRESULT ConnectionPoint::Advise(IUnknown* pUnkSink, DWORD* pdwCookie) {
    if (pdwCookie == nullptr) return E_POINTER;
    *pdwCookie = 0;
    if (pUnkSink == nullptr) return E_POINTER;
    IUnknown* sink = nullptr;
    // The sink is queried before the lock is taken, so a QueryInterface that calls back into this
    // point does not meet the lock held. The reference it returns is the one m_sinks keeps.
    if (FAILED(pUnkSink->QueryInterface(m_iid, reinterpret_cast<void**>(&sink))) || sink == nullptr)
        return CONNECT_E_CANNOTCONNECT;
    std::lock_guard lock(m_mutex);
    if (m_pContainer == nullptr) {
        sink->Release();
        return E_UNEXPECTED;
    }
    // Cookies start at 1 and increase, so the map's ascending order is advise order, which Raise
    // relies on.
    const DWORD cookie = m_nextCookie++;
    m_sinks[cookie] = sink;
    *pdwCookie = cookie;
    return S_OK;
}

HRESULT ConnectionPoint::Unadvise(DWORD dwCookie) {
    IUnknown* sink = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto found = m_sinks.find(dwCookie);
        if (found == m_sinks.end()) return CONNECT_E_NOCONNECTION;
        sink = found->second;
        m_sinks.erase(found);
    }
    sink->Release();
    return S_OK;
}

HRESULT ConnectionPoint::EnumConnections(IEnumConnections** ppEnum) {
    if (ppEnum == nullptr) return E_POINTER;
    *ppEnum = nullptr;
    return E_NOTIMPL;
}

void ConnectionPoint::Raise(const std::function<void(IUnknown* sink)>& raise) {
    std::vector<IUnknown*> sinks;
    {
        std::lock_guard lock(m_mutex);
        for (const auto& [cookie, sink] : m_sinks) {
            sink->AddRef();
            sinks.push_back(sink);
        }
    }
    // A sink unadvised during this loop is still called, because the snapshot holds its reference;
    // a sink advised during it waits for the next Raise.
    for (IUnknown* sink : sinks) {
        raise(sink);
        sink->Release();
    }
}

void ConnectionPoint::Disconnect() {
    std::map<DWORD, IUnknown*> sinks;
    {
        std::lock_guard lock(m_mutex);
        // Swapping empties m_sinks at once, so the sinks are released outside the lock and a later
        // Unadvise of their cookies gives CONNECT_E_NOCONNECTION.
        sinks.swap(m_sinks);
        m_pContainer = nullptr;
    }
    for (const auto& [cookie, sink] : sinks) sink->Release();
}

size_t ConnectionPoint::SinkCount() const {
    std::lock_guard lock(m_mutex);
    return m_sinks.size();
}
