// The driver service of the device whose capture interface has a given
// path, found among the present capture interfaces.
#pragma once

#include "platform/types/wstr.h"

// S_OK with *pService; E_FAIL when the list cannot be made or no present
// device's first capture interface names the same interface (or it has no
// service).
HRESULT FindCaptureDriverService(const WCHAR* pszDevicePath, wstring16* pService);
