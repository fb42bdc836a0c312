// The kernel-streaming sets the simulated cameras and the speakerphone's
// audio driver offer beyond set-support probing: camera control, video
// processing, the maker's extension units, driver information, device
// usage, the camera's change events and echo cancellation.
#pragma once

#include "sim/drivers/sim_driver.h"

namespace sim {

// Camera control, video processing and capture statistics (every camera),
// with change events.
void AddCameraSets(SimDriver& driver);
// The maker's own sets on top: extension units, driver version, device usage.
void AddMakerCameraSets(SimDriver& driver);
// The speakerphone's audio driver: echo cancellation.
void AddMakerAudioSets(SimDriver& driver);

// Sets and ids software addresses.
inline constexpr GUID kCameraEventSet = {0x7E3DA7C1, 0xD1B5, 0x11D0, {0x8B, 0x18, 0x00, 0xAA, 0x00, 0xCF, 0x90, 0xF9}};
inline constexpr GUID kMakerDriverSet = {0x9687FAF6, 0x8BE7, 0x42B6, {0xA8, 0x17, 0x0D, 0x5E, 0x9B, 0xB3, 0xB5, 0x73}};
inline constexpr GUID kDeviceUsageSet = {0x7D2C5E6F, 0x1ED0, 0x4668, {0xA5, 0xA3, 0xEA, 0xC3, 0xF6, 0xCD, 0xBF, 0x9F}};
inline constexpr GUID kEchoCancellationSet = {0x05F610B4, 0xA4F5, 0x4471, {0x9B, 0xF6, 0x5A, 0x17, 0xB4, 0xD1, 0x3E, 0x7F}};
inline constexpr ULONG kEchoCancellationProperty = 4;
inline constexpr ULONG kDriverVendorProperty = 0;
inline constexpr ULONG kDriverProductProperty = 1;
inline constexpr ULONG kDriverRevisionProperty = 2;
inline constexpr ULONG kDriverVersionProperty = 8;
// Version the maker's simulated driver reports (four words).
inline constexpr ULONG kSimDriverVersion[4] = {1, 4, 2, 7};

}  // namespace sim
