// The window messages the library registers by name: events moved from worker
// threads to a manager's own thread, and broadcasts between processes. The
// numbers are the same for every module that registers the same name.
#pragma once

#include "platform/types/wintypes.h"

inline constexpr WCHAR kMsgNameDeviceArrival[] = u"WM_DEVICEARRIVAL_6B835DAF-0D29-4568-9C4D-7E3919215703";
inline constexpr WCHAR kMsgNameDeviceRemoval[] = u"WM_DEVICEREMOVAL_47918070-95D5-43d9-91D7-13999A3BEDC3";
inline constexpr WCHAR kMsgNameAecChange[] = u"WM_AECCHANGE_7D074FFE-F182-4c8a-AB5B-5E1F0F481C0E";
inline constexpr WCHAR kMsgNameNcChange[] = u"WM_NCCHANGE_7A7886CD-23A1-4530-BA2D-A72763CBFD49";
inline constexpr WCHAR kMsgNameEnergyChange[] = u"WM_ENERGY_CHANGE_5214105B-6796-4296-86E3-B4A2C9BD4839";
inline constexpr WCHAR kMsgNameCameraEvent[] = u"WM_RKCAMEVENT_F97A9B5E-401D-4658-9CD2-F364233F2B52";
inline constexpr WCHAR kMsgNameDeviceListUpdated[] = u"WM_DEVICELISTUPDATED_27D1739D-C76C-4355-A9F3-025A81CAF159";
inline constexpr WCHAR kMsgNameDirectShowNotify[] = u"DirectShowNotify_87E841EC-AFF0-49fb-A5BB-5363FF45C553";

// The registered numbers. A number of 0 means the platform refused the name;
// posting it then reaches nobody.
struct RegisteredMessages {
    UINT uDeviceArrival;      // wParam device ID
    UINT uDeviceRemoval;      // wParam device ID
    UINT uAecChange;          // wParam device ID, lParam new value; broadcast
    UINT uNcChange;           // wParam device ID, lParam value; broadcast
    UINT uEnergyChange;       // wParam device ID, lParam level
    UINT uCameraEvent;        // wParam device ID, lParam event ID
    UINT uDeviceListUpdated;  // no arguments
    UINT uDirectShowNotify;   // the media graph's own arguments
};

// Registers all names on the first call (thread-safe) and returns the numbers.
const RegisteredMessages& GetRegisteredMessages();
