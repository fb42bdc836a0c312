// The program's component registration, as its registry script declares it:
// one application ID entry, HKCR\AppID\checkup = "checkup.EXE".
#pragma once

#include "platform/registry/registry.h"

inline constexpr const char16_t* kAppIdKey = u"AppID\\checkup";
inline constexpr const char16_t* kAppIdValue = u"checkup.EXE";

// Both answer a registry error number, ERROR_SUCCESS on success. Removing a
// registration that is not there succeeds.
LSTATUS RegisterAppId();
LSTATUS UnregisterAppId();
