// The kernel-streaming sets the simulated cameras and the speakerphone's
// audio driver offer beyond set-support probing: camera control, video
// processing, the maker's extension units, driver information, device
// usage, the camera's change events, echo and noise cancellation.
#pragma once

#include "sim/drivers/sim_driver.h"

namespace sim {

class PropertyChangeEvents;

// Camera control, video processing, capture statistics and the topology
// (every camera), with change events; returns the camera's change events.
PropertyChangeEvents* AddCameraSets(SimDriver& driver);
// The maker's own sets on top: driver information, image, lens and status,
// the three-byte setting and further settings with their change events, the
// extension units as topology nodes, device usage. Moving the head through
// the lens set raises cameraEvents as camera control does.
void AddMakerCameraSets(SimDriver& driver, PropertyChangeEvents* cameraEvents);
// The speakerphone's audio driver: echo cancellation, and noise
// cancellation when the device offers it.
void AddMakerAudioSets(SimDriver& driver);

// Sets and ids software addresses.
inline constexpr GUID kCameraEventSet = {0x7E3DA7C1, 0xD1B5, 0x11D0, {0x8B, 0x18, 0x00, 0xAA, 0x00, 0xCF, 0x90, 0xF9}};
inline constexpr GUID kMakerDriverSet = {0x9687FAF6, 0x8BE7, 0x42B6, {0xA8, 0x17, 0x0D, 0x5E, 0x9B, 0xB3, 0xB5, 0x73}};
inline constexpr GUID kDeviceUsageSet = {0x7D2C5E6F, 0x1ED0, 0x4668, {0xA5, 0xA3, 0xEA, 0xC3, 0xF6, 0xCD, 0xBF, 0x9F}};
inline constexpr GUID kEchoCancellationSet = {0x05F610B4, 0xA4F5, 0x4471, {0x9B, 0xF6, 0x5A, 0x17, 0xB4, 0xD1, 0x3E, 0x7F}};
inline constexpr ULONG kEchoCancellationProperty = 4;
inline constexpr GUID kNoiseCancellationSet = {0xFEE16393, 0x6F5C, 0x414A, {0xA0, 0x7E, 0xF4, 0x21, 0xE6, 0xCC, 0xC9, 0xC5}};
inline constexpr ULONG kNoiseCancellationProperty = 4;
inline constexpr ULONG kDriverVendorProperty = 0;
inline constexpr ULONG kDriverProductProperty = 1;
inline constexpr ULONG kDriverRevisionProperty = 2;
inline constexpr ULONG kDriverVersionProperty = 8;

// The maker's own property sets (the software's categories 1 to 10, but 3
// and 9) and the event id each one's changes raise (0: none).
inline constexpr GUID kImageSet = {0xD28239E6, 0x2FE4, 0x43E2, {0xBA, 0xB5, 0x42, 0x80, 0x74, 0xEB, 0xCA, 0xD8}};
inline constexpr GUID kLensSet = {0x9C0B69AF, 0x398A, 0x4814, {0x91, 0x2F, 0xEB, 0x59, 0xF0, 0x54, 0xF2, 0x75}};
inline constexpr GUID kPackedSettingSet = {0x66E0977C, 0xFC8E, 0x4973, {0xB6, 0x39, 0x76, 0x5E, 0x1D, 0x8A, 0xCA, 0x07}};
struct MakerSet {
    GUID set;
    ULONG event_id;
};
inline constexpr MakerSet kMakerSets[] = {
    {{0x1EAE50C2, 0xA8BF, 0x49EA, {0x8A, 0x0C, 0x5C, 0xCA, 0x16, 0x11, 0xEF, 0xF7}}, 0},
    {{0xD5173150, 0x4A9E, 0x42B2, {0x83, 0xC2, 0xB1, 0xAD, 0xEA, 0x76, 0x0C, 0x4F}}, 19},
    {kPackedSettingSet, 26},
    {{0x5956F378, 0xD2B3, 0x42F4, {0xA6, 0x4C, 0xC8, 0x12, 0xA2, 0x37, 0x5A, 0xE5}}, 9},
    {{0xEFA428FC, 0xD51A, 0x468C, {0x8B, 0xCC, 0x1F, 0x96, 0x45, 0xF2, 0x5A, 0xE9}}, 22},
    {{0xC7251031, 0xC060, 0x4C33, {0xA6, 0xD9, 0x88, 0x24, 0x82, 0x4C, 0xFD, 0x4D}}, 22},
};
// The maker's status events: the lens (3) or the head (4) changed; 23 and
// 24 are offered and never raised here.
inline constexpr GUID kStatusEventSet = {0xC39195D1, 0xFB0B, 0x4DDE, {0xBF, 0xA6, 0x4E, 0x7A, 0xA3, 0x21, 0xB4, 0xBC}};
inline constexpr ULONG kLensStatusEvent = 3;
inline constexpr ULONG kHeadStatusEvent = 4;
// Properties of the lens set.
inline constexpr ULONG kStatusBlockProperty = 48;
inline constexpr ULONG kLensPanProperty = 52;
inline constexpr ULONG kLensTiltProperty = 53;
inline constexpr ULONG kLensZoomProperty = 54;
inline constexpr ULONG kZoomLimitsProperty = 56;
// Version the maker's simulated driver reports (four words).
inline constexpr ULONG kSimDriverVersion[4] = {1, 4, 2, 7};

}  // namespace sim
