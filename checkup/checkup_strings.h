// The program's own texts: the string table and the message-box texts, kept
// in one place because people and scripts match them word for word.
#pragma once

#include "platform/types/wstr.h"

inline constexpr const char16_t* kAppName = u"Auditron MX7700 Diagnostic Utility";
inline constexpr const char16_t* kRegistryKeyName = u"Local AppWizard-Generated Applications";
inline constexpr const char16_t* kSupportUrl = u"https://www.auditron.example/support/mx7700";

inline constexpr const char16_t* kMsgComponentsMissing =
    u"One or more Software components required to run this Diagnostic Tool are missing. "
    u"Please try to re-install the Diagnostic Tool";
inline constexpr const char16_t* kMsgMoreThanOneDevice =
    u"The Diagnostic tool has detected more than 1 device. Please connect one device at a time.";

inline constexpr const char16_t* kMsgCameraNotConnected =
    u"The Camera Test was not able to connect with the Camera Unit. Make sure that the Camera is not in use in "
    u"another Application and Tray again.";

// The string table: the text of a string resource, empty when there is none.
wstring16 LoadResourceString(UINT nId);
