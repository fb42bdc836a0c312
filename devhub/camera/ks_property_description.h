// Fetching a property's description from its driver and reading a range or a
// default value out of it.
#pragma once

#include <vector>

#include "platform/types/wintypes.h"

// The two kinds of description a driver answers.
enum class KsDescriptionMode { kBasicSupport, kDefaultValues };

// Fetches the full description in two steps: a 40-byte probe that tells the
// size, then a request of exactly that size. S_OK with *pBytes holding the
// bytes the driver returned; the driver's failure; or E_FAIL for a size that
// makes no sense.
HRESULT KsQueryPropertyDescription(HANDLE hDevice, const GUID& set, ULONG ulId, KsDescriptionMode mode,
                                   std::vector<BYTE>* pBytes);

// Reads minimum, maximum and step from a basic-support description. Outputs
// written before a later failure keep their values. E_INVALIDARG for a type
// set or value type that is not understood, E_FAIL for anything else wrong
// (missing, too short, empty, unknown members kind).
HRESULT KsDecodePropertyRange(const std::vector<BYTE>& description, LONG* plMin, LONG* plMax, LONG* plStep);

// Reads the default from a default-values description; same failures, and
// E_FAIL unless the first members list is a values list marked default.
HRESULT KsDecodePropertyDefault(const std::vector<BYTE>& description, LONG* plDefault);
