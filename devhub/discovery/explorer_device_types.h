// The explorer's device types: what kind of interface a device record stands
// for. Custom types come only from the maker's registry values.
#pragma once

#include "platform/types/wintypes.h"

inline constexpr LONG RKDM_DEV_TYPE_ALL = 0;  // in queries only
inline constexpr LONG RKDM_DEV_TYPE_UNKNOWN = 1;
inline constexpr LONG RKDM_DEV_TYPE_VIDEO_CAPTURE = 2;
inline constexpr LONG RKDM_DEV_TYPE_AUDIO_CAPTURE = 3;
inline constexpr LONG RKDM_DEV_TYPE_CUSTOM_4 = 4;
inline constexpr LONG RKDM_DEV_TYPE_CUSTOM_5 = 5;
inline constexpr LONG RKDM_DEV_TYPE_HID = 6;
inline constexpr LONG RKDM_DEV_TYPE_VIDEO_RENDER = 7;
inline constexpr LONG RKDM_DEV_TYPE_AUDIO_RENDER = 8;
inline constexpr LONG RKDM_DEV_TYPE_CUSTOM_FIRST = 1001;
inline constexpr LONG RKDM_DEV_TYPE_CUSTOM_LAST = 1100;

// The OEM type filter value that lets every OEM type through.
inline constexpr LONG kOemTypeFilterAll = -1;
