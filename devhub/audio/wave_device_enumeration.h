// Wave input and output devices as AudioDeviceInfo records: the name (the
// endpoint's friendly name where the endpoint services give one, else the
// wave product name), the index, the USB or PCI identity read from the
// interface path, and the path itself in lower case. Also the lookups of a
// wave device by interface path that the controls and the recorder make.
#pragma once

#include <string>

#include "devhub/audio/audio_types.h"

enum class WaveFlow { kInput, kOutput };

// The number of wave devices of the direction.
LONG GetWaveDeviceCount(WaveFlow flow);
// The record of device lIndex: E_FAIL for an index outside 0 .. count - 1
// (a "not found" -1 never names a device) or a null record.
HRESULT GetWaveDeviceByIndex(WaveFlow flow, LONG lIndex, AudioDeviceInfo* pInfo);

// The driver's strings of a device (its interface path, its function
// instance ID, which is its endpoint's ID); empty when the query fails.
std::u16string QueryWaveInterfacePath(WaveFlow flow, LONG lIndex);
std::u16string QueryWaveFunctionInstanceId(WaveFlow flow, LONG lIndex);

// The first device whose capabilities can be read and whose interface path
// equals pszPath ignoring case; -1 for none or an empty path.
LONG FindWaveIndexByPath(WaveFlow flow, const WCHAR* pszPath);

// Vendor and product ID from an interface path: "vid_"/"pid_" in a USB
// path, "ven_"/"dev_" in a PCI-style one, both 1 for anything else; an ID
// whose value has no "&" after it is left as it was.
void ParseVendorProduct(const WCHAR* pszPath, LONG* plVendorId, LONG* plProductId);

// The friendly name of the active endpoint of the flow whose ID equals pszId
// ignoring case ("<Device not available>" when it cannot be read); empty
// when there is no such endpoint or no endpoint services.
std::u16string EndpointFriendlyNameById(WaveFlow flow, const WCHAR* pszId);

// Copies text into a fixed field, cut to fit, always terminated.
void CopyToField(const std::u16string& text, WCHAR* pField, size_t capacity);
