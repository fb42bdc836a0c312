/*
 * Implements raw IKsControl requests and the topology queries on top of the capture device's
 * Property and Control calls. KsProperty and KsEvent only check pointers and sizes before passing
 * the request to the driver. The topology part reads the driver's list of categories or nodes
 * again on each call, through ReadList, and answers counts and indexed entries from that list.
 * Methods, connections, node names and node instances are not offered.
 */
#include "platform/dshow/ks_control_part.h"

#include <cstring>

namespace platform::dshow {

HRESULT KsControlPart::KsProperty(KSPROPERTY* Property, ULONG PropertyLength, LPVOID PropertyData, ULONG DataLength,
                                  ULONG* BytesReturned) {
    if (Property == nullptr || BytesReturned == nullptr) return E_POINTER;
    // The request must hold at least a KSPROPERTY header; a node request is longer. The data
    // buffer is passed as given, null included.
    if (PropertyLength < sizeof(KSPROPERTY)) return E_INVALIDARG;
    return Device().Property(Property, PropertyLength, PropertyData, DataLength, BytesReturned);
}

HRESULT KsControlPart::KsMethod(KSPROPERTY*, ULONG, LPVOID, ULONG, ULONG*) { return E_NOTIMPL; }

HRESULT KsControlPart::KsEvent(KSEVENT* Event, ULONG EventLength, LPVOID EventData, ULONG DataLength,
                               ULONG* BytesReturned) {
    if (BytesReturned == nullptr) return E_POINTER;
    // A null Event means disable, with EventData naming the block to disable.
    if (Event == nullptr) return Device().Control(IOCTL_KS_DISABLE_EVENT, EventData, DataLength, nullptr, 0, BytesReturned);
    if (EventLength < sizeof(KSEVENT)) return E_INVALIDARG;
    return Device().Control(IOCTL_KS_ENABLE_EVENT, Event, EventLength, EventData, DataLength, BytesReturned);
}

// items is cleared first, so on any failure it comes back empty.
HRESULT KsTopologyPart::ReadList(ULONG property, std::vector<GUID>* items) {
    items->clear();
    KSPROPERTY request = {KSPROPSETID_Topology, property, KSPROPERTY_TYPE_GET};
    DWORD needed = 0;
    HRESULT hr = Device().Property(&request, sizeof request, nullptr, 0, &needed);
    // The first, bufferless request only learns the size. The expected ERROR_INSUFFICIENT_BUFFER
    // is not a failure, but any other error is.
    if (hr != HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER) && FAILED(hr)) return hr;
    // The answer must at least cover the KSMULTIPLE_ITEM header; a needed size of 0 gives E_FAIL.
    if (needed < sizeof(KSMULTIPLE_ITEM)) return E_FAIL;
    std::vector<BYTE> answer(needed);
    DWORD written = 0;
    hr = Device().Property(&request, sizeof request, answer.data(), needed, &written);
    if (FAILED(hr)) return hr;
    KSMULTIPLE_ITEM header;
    // The header is copied out of the byte buffer rather than read through a cast pointer.
    std::memcpy(&header, answer.data(), sizeof header);
    // Count must fit in the bytes written after the header. With 32 bytes after it, at most 2
    // GUIDs of 16 bytes fit, so a Count of 3 gives E_FAIL. Dividing avoids overflowing Count times
    // the GUID size.
    if (written < sizeof header || header.Count > (written - sizeof header) / sizeof(GUID)) return E_FAIL;
    items->resize(header.Count);
    std::memcpy(items->data(), answer.data() + sizeof header, header.Count * sizeof(GUID));
    return S_OK;
}

HRESULT KsTopologyPart::get_NumCategories(DWORD* pdwNumCategories) {
    if (pdwNumCategories == nullptr) return E_POINTER;
    std::vector<GUID> categories;
    const HRESULT hr = ReadList(KSPROPERTY_TOPOLOGY_CATEGORIES, &categories);
    if (SUCCEEDED(hr)) *pdwNumCategories = static_cast<DWORD>(categories.size());
    return hr;
}

HRESULT KsTopologyPart::get_Category(DWORD dwIndex, GUID* pCategory) {
    if (pCategory == nullptr) return E_POINTER;
    std::vector<GUID> categories;
    const HRESULT hr = ReadList(KSPROPERTY_TOPOLOGY_CATEGORIES, &categories);
    if (FAILED(hr)) return hr;
    // The index is checked against the list just read.
    if (dwIndex >= categories.size()) return E_INVALIDARG;
    *pCategory = categories[dwIndex];
    return S_OK;
}

HRESULT KsTopologyPart::get_NumConnections(DWORD* pdwNumConnections) {
    if (pdwNumConnections == nullptr) return E_POINTER;
    *pdwNumConnections = 0;
    return S_OK;
}

// No connection exists to ask about, since the count is always 0.
HRESULT KsTopologyPart::get_ConnectionInfo(DWORD, void*) { return E_INVALIDARG; }

HRESULT KsTopologyPart::get_NodeName(DWORD, WCHAR*, DWORD, DWORD*) { return E_NOTIMPL; }

HRESULT KsTopologyPart::get_NumNodes(DWORD* pdwNumNodes) {
    if (pdwNumNodes == nullptr) return E_POINTER;
    std::vector<GUID> nodes;
    const HRESULT hr = ReadList(KSPROPERTY_TOPOLOGY_NODES, &nodes);
    if (SUCCEEDED(hr)) *pdwNumNodes = static_cast<DWORD>(nodes.size());
    return hr;
}

HRESULT KsTopologyPart::get_NodeType(DWORD dwNodeId, GUID* pNodeType) {
    if (pNodeType == nullptr) return E_POINTER;
    std::vector<GUID> nodes;
    const HRESULT hr = ReadList(KSPROPERTY_TOPOLOGY_NODES, &nodes);
    if (FAILED(hr)) return hr;
    if (dwNodeId >= nodes.size()) return E_INVALIDARG;
    *pNodeType = nodes[dwNodeId];
    return S_OK;
}

HRESULT KsTopologyPart::CreateNodeInstance(DWORD, REFIID, void** ppvObject) {
    // The output is nulled, as COM expects of a failing creation call.
    if (ppvObject != nullptr) *ppvObject = nullptr;
    return E_NOTIMPL;
}

}  // namespace platform::dshow
