// The kernel-streaming side of a capture filter: raw property requests to
// its driver (IKsControl) and the driver's topology (IKsTopologyInfo), as
// software reaches a maker's extension units.
#pragma once

#include "platform/com/unknwn.h"
#include "platform/ks/ks_video.h"

struct IKsControl : IUnknown {
    static constexpr IID kIID = {0x28F54685, 0x06FD, 0x11D2, {0xB2, 0x7A, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};

    // One property request (a KSPROPERTY, or a KSP_NODE for a node request)
    // with its data buffer, sent to the driver as it is. S_OK or the
    // driver's error as an HRESULT; *BytesReturned the size written (or
    // needed). E_POINTER for a null request or BytesReturned.
    virtual HRESULT KsProperty(KSPROPERTY* Property, ULONG PropertyLength, LPVOID PropertyData, ULONG DataLength,
                               ULONG* BytesReturned) = 0;
    // Methods are not offered by these drivers: E_NOTIMPL.
    virtual HRESULT KsMethod(KSPROPERTY* Method, ULONG MethodLength, LPVOID MethodData, ULONG DataLength,
                             ULONG* BytesReturned) = 0;
    // Enables an event (Event not null; EventData its KSEVENTDATA block) or
    // disables the block EventData (Event null).
    virtual HRESULT KsEvent(KSEVENT* Event, ULONG EventLength, LPVOID EventData, ULONG DataLength,
                            ULONG* BytesReturned) = 0;

protected:
    ~IKsControl() = default;
};

struct IKsTopologyInfo : IUnknown {
    static constexpr IID kIID = {0x720D4AC0, 0x7533, 0x11D0, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};

    virtual HRESULT get_NumCategories(DWORD* pdwNumCategories) = 0;
    virtual HRESULT get_Category(DWORD dwIndex, GUID* pCategory) = 0;
    // Connections between nodes are not described by these drivers: 0.
    virtual HRESULT get_NumConnections(DWORD* pdwNumConnections) = 0;
    virtual HRESULT get_ConnectionInfo(DWORD dwIndex, void* pConnectionInfo) = 0;
    virtual HRESULT get_NodeName(DWORD dwNodeId, WCHAR* pwchNodeName, DWORD dwBufSize, DWORD* pdwNameLen) = 0;
    virtual HRESULT get_NumNodes(DWORD* pdwNumNodes) = 0;
    // E_INVALIDARG for a node past the last.
    virtual HRESULT get_NodeType(DWORD dwNodeId, GUID* pNodeType) = 0;
    virtual HRESULT CreateNodeInstance(DWORD dwNodeId, REFIID iid, void** ppvObject) = 0;

protected:
    ~IKsTopologyInfo() = default;
};

inline constexpr IID IID_IKsControl = IKsControl::kIID;
inline constexpr IID IID_IKsTopologyInfo = IKsTopologyInfo::kIID;
