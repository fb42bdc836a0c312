// The run-time library's path splitting: a path in drive, folder, file name
// and extension, as the platform's programs take it apart. Both '\' and '/'
// separate folders; a drive is a letter and a colon at the start.
#pragma once

#include "platform/types/wintypes.h"

using errno_t = int;

// Each part is copied into its buffer (terminated) when the buffer is not
// null; a null buffer must come with size 0. The folder keeps its trailing
// separator, the extension its dot. Returns 0, EINVAL for a null path or a
// buffer/size mismatch, ERANGE when a part does not fit (every buffer given
// is then emptied).
errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveNumberOfElements, WCHAR* dir,
                      size_t dirNumberOfElements, WCHAR* fname, size_t nameNumberOfElements, WCHAR* ext,
                      size_t extNumberOfElements);
