// A ready-made connection point for components: keeps the advised sinks by
// cookie and raises events to them. A component creates one per event
// interface, answers FindConnectionPoint with it, and calls Disconnect() when
// it goes away. Thread-safe; sinks are called without the point's lock held,
// so a sink may unadvise from inside an event.
#pragma once

#include <functional>
#include <map>
#include <mutex>

#include "platform/com/com_object.h"
#include "platform/com/com_ptr.h"
#include "platform/com/ocidl.h"

class ConnectionPoint final : public ComObject<IConnectionPoint> {
public:
    // container: not owned; GetConnectionPointContainer answers it until
    // Disconnect().
    static ComPtr<ConnectionPoint> Create(const IID& event_iid, IConnectionPointContainer* container);

    HRESULT GetConnectionInterface(IID* pIID) override;
    HRESULT GetConnectionPointContainer(IConnectionPointContainer** ppCPC) override;
    HRESULT Advise(IUnknown* pUnkSink, DWORD* pdwCookie) override;
    HRESULT Unadvise(DWORD dwCookie) override;
    HRESULT EnumConnections(IEnumConnections** ppEnum) override;

    // Calls raise once per advised sink (its event interface), in advise
    // order, each with a reference held for the call. Any thread.
    void Raise(const std::function<void(IUnknown* sink)>& raise);
    // The container is going: releases every sink and forgets the container.
    void Disconnect();
    size_t SinkCount() const;

private:
    ConnectionPoint(const IID& event_iid, IConnectionPointContainer* container)
        : m_iid(event_iid), m_pContainer(container) {}
    ~ConnectionPoint() override;

    const IID m_iid;
    mutable std::mutex m_mutex;
    IConnectionPointContainer* m_pContainer;
    std::map<DWORD, IUnknown*> m_sinks;  // one reference each
    DWORD m_nextCookie = 1;
};
