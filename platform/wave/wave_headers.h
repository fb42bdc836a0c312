// The checks every wave device makes of the buffer headers it is lent.
// Platform-internal.
#pragma once

#include "platform/wave/mmsystem.h"

namespace platform::wave {

// MMSYSERR_INVALPARAM for a null or short header, no data or no length.
MMRESULT PrepareHeader(WAVEHDR* header, UINT size);
MMRESULT UnprepareHeader(WAVEHDR* header, UINT size);
// Whether a header may be queued: prepared (WAVERR_UNPREPARED), with data.
MMRESULT CheckQueueable(const WAVEHDR* header, UINT size);

}  // namespace platform::wave
