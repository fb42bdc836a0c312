// The lookup key of a name that the window system matches ignoring case
// (window classes, registered messages): the name with ASCII letters folded.
#pragma once

#include <string>

#include "platform/types/wintypes.h"

namespace platform::windows {

std::u16string NameKey(LPCWSTR name);

}  // namespace platform::windows
