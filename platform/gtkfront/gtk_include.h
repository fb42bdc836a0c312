// GTK for files that also use the platform types. GLib defines TRUE and
// FALSE as macros; the platform's constants of those names must be declared
// first, so include GTK through this header only.
#pragma once

#include "platform/types/wintypes.h"
// clang-format off
#include <gtk/gtk.h>
// clang-format on
