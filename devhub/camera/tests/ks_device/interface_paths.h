// Finds the interface path of a simulated device, as the explorer would.
#pragma once

#include "platform/types/wstr.h"

namespace devhub_test {

// The first present interface of category whose path contains fragment
// (lower case), or an empty string.
wstring16 FindInterfacePath(const GUID& category, const char* pszFragment);

}  // namespace devhub_test
