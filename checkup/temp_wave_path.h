// Names for the test's WAVE files (the beep and each recording) in the
// user's temporary folder. The system claims a unique "Vtq<hex>.tmp" (an
// empty file, created exclusively, which stays); the WAVE file takes the
// same name with ".wav" and is claimed at once the same way, so that
// nobody can plant a file or a link under that name before it is written.
#pragma once

#include "platform/types/wstr.h"

// How a unique name is claimed in a folder: GetTempFileNameW's contract.
using TempFileNameFn = UINT (*)(LPCWSTR lpPathName, LPCWSTR lpPrefixString, UINT uUnique, LPWSTR lpTempFileName);

// The new path in *pstrPath, or false with *pstrPath unchanged and the
// error as the last error when a step fails: the temporary folder is
// unknown or longer than 512 characters, no unique name can be had, or
// its ".wav" twin cannot be claimed. A twin that someone else holds makes
// it give back its ".tmp" and try another number.
bool MakeTempWavePath(wstring16* pstrPath, TempFileNameFn pfnTempFileName = nullptr);

// The user's temporary folder, where the files go; empty when unknown.
wstring16 TempWaveFolder();

// Removes a WAVE file of MakeTempWavePath and its ".tmp" twin, or only
// the twin when the WAVE file is to be kept.
void RemoveTempWave(const wstring16& strWave, bool bKeepWave = false);
