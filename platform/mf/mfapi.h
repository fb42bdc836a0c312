// The media pipeline (a stand-in for the platform's Media Foundation):
// start-up and shutdown, the objects of mfidl.h, the events, attributes and
// results they use. Playback renders audio into a chosen endpoint's stream
// through the audio endpoint services, at the device's pace.
//
// MFStartup and MFShutdown are counted: the pipeline runs (its worker
// thread, which invokes asynchronous callbacks) from the first start-up to
// the shutdown that balances the last one. Creating objects needs it
// running (MF_E_PLATFORM_NOT_INITIALIZED otherwise).
#pragma once

#include "platform/mf/mfidl.h"
#include "platform/windows/winuser.h"

constexpr ULONG MF_VERSION = 0x00010070;
constexpr DWORD MFSTARTUP_FULL = 0;
constexpr DWORD MFSTARTUP_LITE = 1;

// Results.
constexpr HRESULT MF_E_PLATFORM_NOT_INITIALIZED = static_cast<HRESULT>(0xC00D36B0u);
constexpr HRESULT MF_E_INVALIDREQUEST = static_cast<HRESULT>(0xC00D36B2u);
constexpr HRESULT MF_E_INVALIDTYPE = static_cast<HRESULT>(0xC00D36B4u);
constexpr HRESULT MF_E_MULTIPLE_BEGIN = static_cast<HRESULT>(0xC00D36B5u);
constexpr HRESULT MF_E_NO_EVENTS_AVAILABLE = static_cast<HRESULT>(0xC00D3E80u);
constexpr HRESULT MF_E_UNSUPPORTED_SCHEME = static_cast<HRESULT>(0xC00D36C3u);
constexpr HRESULT MF_E_UNSUPPORTED_BYTESTREAM_TYPE = static_cast<HRESULT>(0xC00D36C4u);
constexpr HRESULT MF_E_BAD_STARTUP_VERSION = static_cast<HRESULT>(0xC00D36E3u);
constexpr HRESULT MF_E_ATTRIBUTENOTFOUND = static_cast<HRESULT>(0xC00D36E6u);
constexpr HRESULT MF_E_SHUTDOWN = static_cast<HRESULT>(0xC00D3E85u);
constexpr HRESULT MF_E_INVALID_FILE_FORMAT = static_cast<HRESULT>(0xC00D3E8Cu);
constexpr HRESULT MF_E_TOPO_UNSUPPORTED = static_cast<HRESULT>(0xC00D5212u);
constexpr HRESULT MF_E_TOPO_CODEC_NOT_FOUND = static_cast<HRESULT>(0xC00D5214u);
constexpr HRESULT MF_E_ALREADY_INITIALIZED = static_cast<HRESULT>(0xC00D4650u);

// Event types.
constexpr MediaEventType MEUnknown = 0;
constexpr MediaEventType MEError = 1;
constexpr MediaEventType MESessionTopologySet = 101;
constexpr MediaEventType MESessionTopologiesCleared = 102;
constexpr MediaEventType MESessionStarted = 103;
constexpr MediaEventType MESessionPaused = 104;
constexpr MediaEventType MESessionStopped = 105;
constexpr MediaEventType MESessionClosed = 106;
constexpr MediaEventType MESessionEnded = 107;
constexpr MediaEventType MESessionTopologyStatus = 111;
constexpr MediaEventType MEEndOfPresentation = 211;

// MESessionTopologyStatus's MF_EVENT_TOPOLOGY_STATUS values.
constexpr UINT32 MF_TOPOSTATUS_INVALID = 0;
constexpr UINT32 MF_TOPOSTATUS_READY = 100;
constexpr UINT32 MF_TOPOSTATUS_STARTED_SOURCE = 200;
constexpr UINT32 MF_TOPOSTATUS_ENDED = 400;

// Attribute keys.
constexpr GUID MF_EVENT_TOPOLOGY_STATUS = {0x30C5018D, 0x9A53, 0x454B, {0xAD, 0x9E, 0x6D, 0x5F, 0x8F, 0xA7, 0xC4, 0x3B}};
constexpr GUID MF_AUDIO_RENDERER_ATTRIBUTE_ENDPOINT_ID = {
    0xB10AAEC3, 0xEF71, 0x4CC3, {0xB8, 0x73, 0x05, 0xA9, 0xA0, 0x8B, 0x9F, 0x8E}};
constexpr GUID MF_TOPONODE_SOURCE = {0x835C58EC, 0xE075, 0x4BC7, {0xBC, 0xBA, 0x4D, 0xE0, 0x00, 0xDF, 0x9A, 0xE6}};
constexpr GUID MF_TOPONODE_PRESENTATION_DESCRIPTOR = {
    0x835C58ED, 0xE075, 0x4BC7, {0xBC, 0xBA, 0x4D, 0xE0, 0x00, 0xDF, 0x9A, 0xE6}};
constexpr GUID MF_TOPONODE_STREAM_DESCRIPTOR = {
    0x835C58EE, 0xE075, 0x4BC7, {0xBC, 0xBA, 0x4D, 0xE0, 0x00, 0xDF, 0x9A, 0xE6}};
constexpr GUID MF_MT_MAJOR_TYPE = {0x48EBA18E, 0xF8C9, 0x4687, {0xBF, 0x11, 0x0A, 0x74, 0xC9, 0xF9, 0x6A, 0x8F}};
constexpr GUID MF_MT_SUBTYPE = {0xF7E34C9A, 0x42E8, 0x4714, {0xB7, 0x4B, 0xCB, 0x29, 0xD7, 0x2C, 0x35, 0xE5}};
constexpr GUID MF_MT_AUDIO_NUM_CHANNELS = {0x37E48BF5, 0x645E, 0x4C5B, {0x89, 0xDE, 0xAD, 0xA9, 0xE2, 0x9B, 0x69, 0x6A}};
constexpr GUID MF_MT_AUDIO_SAMPLES_PER_SECOND = {
    0x5FAEEAE7, 0x0290, 0x4C31, {0x9E, 0x8A, 0xC5, 0x34, 0xF6, 0x8D, 0x9D, 0xBA}};
constexpr GUID MF_MT_AUDIO_BITS_PER_SAMPLE = {
    0xF2DEB57F, 0x40FA, 0x4764, {0xAA, 0x33, 0xED, 0x4F, 0x2D, 0x1F, 0xF6, 0x69}};
constexpr GUID MF_MT_AUDIO_BLOCK_ALIGNMENT = {
    0x322DE230, 0x9EEB, 0x43BD, {0xAB, 0x7A, 0xFF, 0x41, 0x22, 0x51, 0x54, 0x1D}};
// Duration of a presentation in 100-ns units (presentation descriptors).
constexpr GUID MF_PD_DURATION = {0x6C990D33, 0xBB8E, 0x477A, {0x85, 0x98, 0x0D, 0x5D, 0x96, 0xFC, 0xD8, 0x8A}};

// Major types and audio sub-types.
constexpr GUID MFMediaType_Audio = {0x73647561, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID MFMediaType_Video = {0x73646976, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID MFAudioFormat_PCM = {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
constexpr GUID MFAudioFormat_Float = {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

HRESULT MFStartup(ULONG Version, DWORD dwFlags);
// MF_E_SHUTDOWN when it balances no start-up.
HRESULT MFShutdown();

HRESULT MFCreateMediaSession(IMFAttributes* pConfiguration, IMFMediaSession** ppMediaSession);
HRESULT MFCreateSourceResolver(IMFSourceResolver** ppISourceResolver);
HRESULT MFCreateTopology(IMFTopology** ppTopo);
HRESULT MFCreateTopologyNode(MF_TOPOLOGY_TYPE NodeType, IMFTopologyNode** ppNode);
// Audio renderer; its MF_AUDIO_RENDERER_ATTRIBUTE_ENDPOINT_ID chooses the
// endpoint (else the default render endpoint).
HRESULT MFCreateAudioRendererActivate(IMFActivate** ppActivate);
// The stand-in renders no video: the session fails to resolve a topology
// that needs one (MF_E_TOPO_CODEC_NOT_FOUND).
HRESULT MFCreateVideoRendererActivate(HWND hwndVideo, IMFActivate** ppActivate);
HRESULT MFCreateAttributes(IMFAttributes** ppMFAttributes, UINT32 cInitialSize);
HRESULT MFCreateMediaEvent(MediaEventType met, REFGUID guidExtendedType, HRESULT hrStatus, const PROPVARIANT* pvValue,
                           IMFMediaEvent** ppEvent);
