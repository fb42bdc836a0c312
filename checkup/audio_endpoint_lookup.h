// Finds the speakerphone's audio endpoints by its USB product ID. The
// endpoint services know endpoints by ID only; the wave devices tie each
// endpoint ID (their function instance ID) to a device interface path, and
// the path "\\?\usb#vid_XXXX&pid_XXXX..." carries the product ID. Only
// product IDs are compared.
#pragma once

#include "platform/audio/mmdeviceapi.h"
#include "platform/types/wstr.h"
#include "platform/wave/mmsystem.h"

// The wave devices of one direction: how many there are and their driver
// queries (waveOut or waveIn).
struct WaveFamily {
    UINT (*pfnGetNumDevs)();
    MMRESULT (*pfnMessage)(UINT nDevice, UINT uMsg, DWORD_PTR dw1, DWORD_PTR dw2);
};
const WaveFamily& WaveOutputFamily();
const WaveFamily& WaveInputFamily();

// The strings the queries read are read into buffers of this many wide
// characters; a size the driver reports beyond it is cut to it.
constexpr DWORD kWaveQueryChars = 1024;

// Scans "\\?\usb#vid_%04hx&pid_%04hx" at the start of a path: true with
// both IDs when both convert.
bool ScanUsbIds(const WCHAR* pszPath, WORD* pnVid, WORD* pnPid);

// The product ID of the wave device whose function instance ID equals the
// endpoint ID (ignoring case) and whose interface path is a USB one; 0 when
// none is.
WORD ProductIdOfEndpoint(const WaveFamily& family, wstring16_view strEndpointId);

// The ID of the first active render endpoint of the product (in the
// platform's order) into strEndpointId, which starts empty. True when one
// was found.
bool FindRenderEndpointId(ULONG nProductId, wstring16& strEndpointId);

// The first active capture endpoint of the product, with one reference for
// the caller. False (and *ppEndpoint null) when none was found or when
// getting an endpoint of the list failed on the way.
bool FindCaptureEndpoint(ULONG nProductId, IMMDevice** ppEndpoint);
