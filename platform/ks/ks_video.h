// Video capture drivers beyond camera control: a filter's topology as its
// driver describes it (the topology property set: its categories and its
// nodes, each a unit of the device with a type: camera terminal, processing
// unit, a maker's extension unit, ...) and the processing amplifier's
// controls. Node requests address a node with KSP_NODE and
// KSPROPERTY_TYPE_TOPOLOGY.
#pragma once

#include "platform/ks/ks.h"

constexpr GUID KSPROPSETID_Topology = {0x720D4AC0, 0x7533, 0x11D0, {0xA5, 0xD6, 0x28, 0xDB, 0x04, 0xC1, 0x00, 0x00}};
constexpr ULONG KSPROPERTY_TOPOLOGY_CATEGORIES = 0;
constexpr ULONG KSPROPERTY_TOPOLOGY_NODES = 1;
constexpr ULONG KSPROPERTY_TOPOLOGY_CONNECTIONS = 2;
constexpr ULONG KSPROPERTY_TOPOLOGY_NAME = 3;

// Answer of the categories and nodes properties: this header (Size covers
// it and the items), then Count GUIDs.
struct KSMULTIPLE_ITEM {
    ULONG Size;
    ULONG Count;
};

// Node types.
constexpr GUID KSNODETYPE_VIDEO_STREAMING = {0xDFF229E1, 0xF70F, 0x11D0, {0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
constexpr GUID KSNODETYPE_VIDEO_INPUT_TERMINAL = {0xDFF229E3, 0xF70F, 0x11D0, {0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
constexpr GUID KSNODETYPE_VIDEO_PROCESSING = {0xDFF229E5, 0xF70F, 0x11D0, {0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
constexpr GUID KSNODETYPE_VIDEO_CAMERA_TERMINAL = {0xDFF229E6, 0xF70F, 0x11D0, {0xB9, 0x17, 0x00, 0xA0, 0xC9, 0x22, 0x31, 0x96}};
// A unit the maker defines (a USB video extension unit).
constexpr GUID KSNODETYPE_DEV_SPECIFIC = {0x941C7AC0, 0xC559, 0x11D0, {0x8A, 0x2B, 0x00, 0xA0, 0xC9, 0x25, 0x5A, 0xC1}};

// The processing amplifier's controls (image brightness, colour, white
// balance): the same record as the camera control's, in its own set.
using KSPROPERTY_VIDEOPROCAMP_S = KSPROPERTY_CAMERACONTROL_S;
constexpr ULONG KSPROPERTY_VIDEOPROCAMP_BRIGHTNESS = 0;
constexpr ULONG KSPROPERTY_VIDEOPROCAMP_CONTRAST = 1;
constexpr ULONG KSPROPERTY_VIDEOPROCAMP_SATURATION = 3;
constexpr ULONG KSPROPERTY_VIDEOPROCAMP_SHARPNESS = 4;
constexpr ULONG KSPROPERTY_VIDEOPROCAMP_WHITEBALANCE = 7;
constexpr ULONG KSPROPERTY_VIDEOPROCAMP_FLAGS_AUTO = 0x0001;
constexpr ULONG KSPROPERTY_VIDEOPROCAMP_FLAGS_MANUAL = 0x0002;
