// The media pipeline's playback objects: media sources and their
// presentation and stream descriptors, topologies of source and output
// nodes, activation objects for renderers, the source resolver and the
// media session that plays a topology.
#pragma once

#include "platform/com/property_store.h"
#include "platform/mf/mfobjects.h"

struct IMFMediaTypeHandler : IUnknown {
    static constexpr IID kIID = {0xE93DCF6C, 0x4B07, 0x4E1E, {0x81, 0x23, 0xAA, 0x16, 0xED, 0x6E, 0xAD, 0xF5}};

    virtual HRESULT GetMajorType(GUID* pguidMajorType) = 0;
    virtual HRESULT GetCurrentMediaType(IMFMediaType** ppMediaType) = 0;

protected:
    ~IMFMediaTypeHandler() = default;
};

struct IMFStreamDescriptor : IMFAttributes {
    static constexpr IID kIID = {0x56C03D9C, 0x9DBB, 0x45F5, {0xAB, 0x4B, 0xD8, 0x0F, 0x47, 0xC0, 0x59, 0x38}};

    virtual HRESULT GetStreamIdentifier(DWORD* pdwStreamIdentifier) = 0;
    virtual HRESULT GetMediaTypeHandler(IMFMediaTypeHandler** ppMediaTypeHandler) = 0;

protected:
    ~IMFStreamDescriptor() = default;
};

struct IMFPresentationDescriptor : IMFAttributes {
    static constexpr IID kIID = {0x03CB2711, 0x24D7, 0x4DB6, {0xA1, 0x7F, 0xF3, 0xA7, 0xA4, 0x79, 0xA5, 0x36}};

    virtual HRESULT GetStreamDescriptorCount(DWORD* pdwDescriptorCount) = 0;
    virtual HRESULT GetStreamDescriptorByIndex(DWORD dwIndex, BOOL* pfSelected,
                                               IMFStreamDescriptor** ppDescriptor) = 0;
    virtual HRESULT SelectStream(DWORD dwDescriptorIndex) = 0;
    virtual HRESULT DeselectStream(DWORD dwDescriptorIndex) = 0;

protected:
    ~IMFPresentationDescriptor() = default;
};

constexpr DWORD MFMEDIASOURCE_CAN_PAUSE = 0x4;

struct IMFMediaSource : IMFMediaEventGenerator {
    static constexpr IID kIID = {0x279A808D, 0xAEC7, 0x40C8, {0x9C, 0x6B, 0xA6, 0xB4, 0x92, 0xC7, 0x8A, 0x66}};

    virtual HRESULT GetCharacteristics(DWORD* pdwCharacteristics) = 0;
    virtual HRESULT CreatePresentationDescriptor(IMFPresentationDescriptor** ppPresentationDescriptor) = 0;
    virtual HRESULT Start(IMFPresentationDescriptor* pPresentationDescriptor, const GUID* pguidTimeFormat,
                          const PROPVARIANT* pvarStartPosition) = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Shutdown() = 0;

protected:
    ~IMFMediaSource() = default;
};

enum MF_TOPOLOGY_TYPE {
    MF_TOPOLOGY_OUTPUT_NODE = 0,
    MF_TOPOLOGY_SOURCESTREAM_NODE = 1,
    MF_TOPOLOGY_TRANSFORM_NODE = 2,
    MF_TOPOLOGY_TEE_NODE = 3,
};

using TOPOID = UINT64;

struct IMFTopologyNode : IMFAttributes {
    static constexpr IID kIID = {0x83CF873A, 0xF6DA, 0x4BC8, {0x82, 0x3F, 0xBA, 0xCF, 0xD5, 0x5D, 0xC4, 0x30}};

    // The node's object: for an output node, the renderer or its activation.
    virtual HRESULT SetObject(IUnknown* pObject) = 0;
    virtual HRESULT GetObject(IUnknown** ppObject) = 0;
    virtual HRESULT GetNodeType(MF_TOPOLOGY_TYPE* pType) = 0;
    virtual HRESULT GetTopoNodeID(TOPOID* pID) = 0;
    virtual HRESULT GetInputCount(DWORD* pcInputs) = 0;
    virtual HRESULT GetOutputCount(DWORD* pcOutputs) = 0;
    virtual HRESULT ConnectOutput(DWORD dwOutputIndex, IMFTopologyNode* pDownstreamNode,
                                  DWORD dwInputIndexOnDownstreamNode) = 0;
    virtual HRESULT GetOutput(DWORD dwOutputIndex, IMFTopologyNode** ppDownstreamNode,
                              DWORD* pdwInputIndexOnDownstreamNode) = 0;
    // Not offered by the stand-in (E_NOTIMPL): a node does not keep its
    // upstream nodes alive.
    virtual HRESULT GetInput(DWORD dwInputIndex, IMFTopologyNode** ppUpstreamNode,
                             DWORD* pdwOutputIndexOnUpstreamNode) = 0;

protected:
    ~IMFTopologyNode() = default;
};

struct IMFTopology : IMFAttributes {
    static constexpr IID kIID = {0x83CF873A, 0xF6DA, 0x4BC8, {0x82, 0x3F, 0xBA, 0xCF, 0xD5, 0x5D, 0xC4, 0x33}};

    virtual HRESULT AddNode(IMFTopologyNode* pNode) = 0;
    virtual HRESULT RemoveNode(IMFTopologyNode* pNode) = 0;
    virtual HRESULT GetNodeCount(WORD* pwNodes) = 0;
    virtual HRESULT GetNode(WORD wIndex, IMFTopologyNode** ppNode) = 0;
    virtual HRESULT Clear() = 0;

protected:
    ~IMFTopology() = default;
};

// An object that makes another (a renderer) when the session needs it; its
// attributes configure what it makes.
struct IMFActivate : IMFAttributes {
    static constexpr IID kIID = {0x7FEE9E9A, 0x4A89, 0x47A6, {0x89, 0x9C, 0xB6, 0xA5, 0x3A, 0x70, 0xFB, 0x67}};

    virtual HRESULT ActivateObject(REFIID riid, void** ppv) = 0;
    virtual HRESULT ShutdownObject() = 0;
    virtual HRESULT DetachObject() = 0;

protected:
    ~IMFActivate() = default;
};

enum MF_OBJECT_TYPE { MF_OBJECT_MEDIASOURCE = 0, MF_OBJECT_BYTESTREAM = 1, MF_OBJECT_INVALID = 2 };
constexpr DWORD MF_RESOLUTION_MEDIASOURCE = 0x00000001;
constexpr DWORD MF_RESOLUTION_BYTESTREAM = 0x00000002;

struct IMFSourceResolver : IUnknown {
    static constexpr IID kIID = {0xFBE5A32D, 0xA497, 0x4B61, {0xBB, 0x85, 0x97, 0xB1, 0xA8, 0x48, 0xA6, 0xE3}};

    // A media source for a file path or a "file:" URL (percent escapes
    // allowed). Only WAVE files are understood: a missing file answers
    // HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), another scheme
    // MF_E_UNSUPPORTED_SCHEME, another kind of file
    // MF_E_UNSUPPORTED_BYTESTREAM_TYPE, a damaged one MF_E_INVALID_FILE_FORMAT.
    virtual HRESULT CreateObjectFromURL(LPCWSTR pwszURL, DWORD dwFlags, IPropertyStore* pProps,
                                        MF_OBJECT_TYPE* pObjectType, IUnknown** ppObject) = 0;

protected:
    ~IMFSourceResolver() = default;
};

// Plays a topology. Every operation but Shutdown is asynchronous: it
// returns at once and its outcome arrives as an event (MESessionTopologySet
// and MESessionTopologyStatus, MESessionStarted, MESessionPaused,
// MESessionStopped, MESessionClosed); the end of the media raises
// MEEndOfPresentation, then MESessionEnded. A renderer that fails while
// playing raises MEError with its status.
struct IMFMediaSession : IMFMediaEventGenerator {
    static constexpr IID kIID = {0x90377834, 0x21D0, 0x4DEE, {0x82, 0x14, 0xBA, 0x2E, 0x3E, 0x6C, 0x11, 0x27}};

    virtual HRESULT SetTopology(DWORD dwSetTopologyFlags, IMFTopology* pTopology) = 0;
    virtual HRESULT ClearTopologies() = 0;
    // pguidTimeFormat null or GUID_NULL; start VT_EMPTY (where it is) or
    // VT_I8 (100-ns position).
    virtual HRESULT Start(const GUID* pguidTimeFormat, const PROPVARIANT* pvarStartPosition) = 0;
    virtual HRESULT Pause() = 0;
    virtual HRESULT Stop() = 0;
    virtual HRESULT Close() = 0;
    // Synchronous: stops everything and releases the topology; a pending
    // event callback is released without being invoked.
    virtual HRESULT Shutdown() = 0;

protected:
    ~IMFMediaSession() = default;
};
