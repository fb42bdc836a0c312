// IKsControl and IKsTopologyInfo of a capture filter: raw requests to its
// driver, and the nodes the driver's topology set lists.
#pragma once

#include <vector>

#include "platform/dshow/capture_device.h"
#include "platform/dshow/ksproxy.h"

namespace platform::dshow {

// A base that gives a filter its IKsControl. The derived filter supplies Device(), and every
// request goes to that device. The protected non-virtual destructor keeps callers from deleting
// through this base.
class KsControlPart : public IKsControl {
public:
    HRESULT KsProperty(KSPROPERTY* Property, ULONG PropertyLength, LPVOID PropertyData, ULONG DataLength,
                       ULONG* BytesReturned) override;
    HRESULT KsMethod(KSPROPERTY* Method, ULONG MethodLength, LPVOID MethodData, ULONG DataLength,
                     ULONG* BytesReturned) override;
    HRESULT KsEvent(KSEVENT* Event, ULONG EventLength, LPVOID EventData, ULONG DataLength,
                    ULONG* BytesReturned) override;

protected:
    virtual CaptureDevice& Device() = 0;
    ~KsControlPart() = default;
};

// A base for IKsTopologyInfo over the filter's Device(). Nothing is cached; each query asks the
// driver again.
class KsTopologyPart : public IKsTopologyInfo {
public:
    HRESULT get_NumCategories(DWORD* pdwNumCategories) override;
    HRESULT get_Category(DWORD dwIndex, GUID* pCategory) override;
    HRESULT get_NumConnections(DWORD* pdwNumConnections) override;
    HRESULT get_ConnectionInfo(DWORD dwIndex, void* pConnectionInfo) override;
    HRESULT get_NodeName(DWORD dwNodeId, WCHAR* pwchNodeName, DWORD dwBufSize, DWORD* pdwNameLen) override;
    HRESULT get_NumNodes(DWORD* pdwNumNodes) override;
    HRESULT get_NodeType(DWORD dwNodeId, GUID* pNodeType) override;
    HRESULT CreateNodeInstance(DWORD dwNodeId, REFIID iid, void** ppvObject) override;

protected:
    // The device that ReadList queries for both categories and nodes.
    virtual CaptureDevice& Device() = 0;
    ~KsTopologyPart() = default;

private:
    // The GUIDs of one topology property (categories or nodes).
    HRESULT ReadList(ULONG property, std::vector<GUID>* items);
};

}  // namespace platform::dshow
