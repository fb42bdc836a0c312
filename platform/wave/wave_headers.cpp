/*
 * Checks the buffer headers lent to a device and keeps their prepared flag. Preparing and queueing
 * need a full-size header with data and a length; unpreparing needs only a full-size header.
 */
#include "platform/wave/wave_headers.h"

#include "platform/windows/winuser.h"

namespace platform::wave {
namespace {

bool Usable(const WAVEHDR* header, UINT size) {
    return header && size >= sizeof(WAVEHDR) && header->lpData && header->dwBufferLength > 0;
}

}  // namespace

MMRESULT PrepareHeader(WAVEHDR* header, UINT size) {
    if (!Usable(header, size)) return MMSYSERR_INVALPARAM;
    header->dwFlags |= WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT UnprepareHeader(WAVEHDR* header, UINT size) {
    if (!header || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    // Unpreparing a header that is not prepared also succeeds.
    header->dwFlags &= ~WHDR_PREPARED;
    return MMSYSERR_NOERROR;
}

MMRESULT CheckQueueable(const WAVEHDR* header, UINT size) {
    if (!Usable(header, size)) return MMSYSERR_INVALPARAM;
    if (!(header->dwFlags & WHDR_PREPARED)) return WAVERR_UNPREPARED;
    return MMSYSERR_NOERROR;
}

}  // namespace platform::wave

DWORD timeGetTime() { return GetTickCount(); }
