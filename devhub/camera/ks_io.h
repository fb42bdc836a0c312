// The few kernel-streaming I/O steps every request of the library is made
// of: open a device interface path, send one request, turn a failure into a
// result code.
#pragma once

#include "platform/ks/ks.h"
#include "platform/types/wintypes.h"

// Opens the driver behind pszPath for reading and writing, shared for both.
// INVALID_HANDLE_VALUE on failure (the error is the thread's last error).
HANDLE KsOpenDevice(const WCHAR* pszPath);

// Closes a handle from KsOpenDevice; ignores INVALID_HANDLE_VALUE.
void KsCloseDevice(HANDLE hDevice);

// The result of the platform call that just failed: the HRESULT form of the
// thread's last error, or E_FAIL when the call recorded none (a failure must
// never read as success).
HRESULT KsLastErrorResult();

// Sends one request. S_OK with *pulReturned (may be null) set to the bytes
// written, never more than ulOutSize; otherwise KsLastErrorResult().
HRESULT KsIoControl(HANDLE hDevice, DWORD dwCode, void* pIn, ULONG ulInSize, void* pOut, ULONG ulOutSize,
                    ULONG* pulReturned);

// A KSPROPERTY request header.
KSPROPERTY KsMakeRequest(const GUID& set, ULONG ulId, ULONG ulFlags);
