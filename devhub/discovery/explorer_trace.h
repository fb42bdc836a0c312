// The explorer's trace messages (entering an operation, success, skipped
// duplicates) stay in the code for diagnosis but are compiled out: only
// failure messages reach the debug log in a delivered build.
#pragma once

#include "devhub/support/debug_log.h"

inline constexpr bool kExplorerTraceEnabled = false;

#define EXPLORER_TRACE(message)                             \
    do {                                                    \
        if constexpr (kExplorerTraceEnabled) DH_LOG(message); \
    } while (0)
