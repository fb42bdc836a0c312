// The speakerphone test's progress line while it records, for example
// "Recorded 4.5 of 15 s, microphone level -23 dBFS". Not among the original
// dialog's texts: it is this program's own addition.
#pragma once

#include "checkup/wasapi_capture.h"
#include "platform/types/wstr.h"

// Empty while the recording has no format yet. The seconds shown never
// exceed the length asked for, although the buffer holds a little more.
wstring16 RecordingProgressText(const CaptureProgress& progress);
