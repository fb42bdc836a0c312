// The maker's noise-cancellation switch: property 4 of its own property set
// on the first present interface of its own interface class that supports
// the set. It belongs to no one device ID.
#pragma once

#include "platform/types/wintypes.h"

inline constexpr GUID kNoiseCancellationInterfaceClass = {
    0x01083072, 0xDBF5, 0x4EDC, {0x8E, 0xF6, 0x9B, 0xFE, 0x8F, 0x10, 0x91, 0xE1}};
inline constexpr GUID kNoiseCancellationSet = {
    0xFEE16393, 0x6F5C, 0x414A, {0xA0, 0x7E, 0xF4, 0x21, 0xE6, 0xCC, 0xC9, 0xC5}};
constexpr ULONG kNoiseCancellationProperty = 4;

// Whether any present interface of the class supports the set.
bool AnyNoiseCancellationInterface();
// The switch of the first interface that supports the set; false when none
// answered.
bool ReadNoiseCancellation(LONG* plValue);
// Writes 0 or 1 on the first interface that supports the set.
bool WriteNoiseCancellation(LONG lValue);
