// Names for the test's WAVE files (the beep and each recording) in the
// user's temporary folder. The system claims a unique "Vtq<hex>.tmp" (an
// empty file, created exclusively, which stays); the WAVE file takes the
// same name with ".wav" and is claimed at once the same way, so that
// nobody can plant a file or a link under that name before it is written.
#pragma once

#include "platform/types/wstr.h"

// The new path in *pstrPath, or false with *pstrPath unchanged when a step
// fails: the temporary folder is unknown or longer than 512 characters,
// no unique name can be had, or its ".wav" twin cannot be claimed.
bool MakeTempWavePath(wstring16* pstrPath);
