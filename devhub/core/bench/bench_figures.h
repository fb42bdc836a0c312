// The two timed scenarios of the core benchmark; each prints its figures,
// and with bTable also one "key=value" line per figure for scripts.
#pragma once

namespace devhub_bench {

// Plugs and unplugs the camera in a simulated machine of nDevices devices
// and times the way to a client sink of the loaded library, over a few
// rounds. Returns false on failure.
bool MeasurePlugLatency(int nDevices, int nRounds, bool bTable);

// Times the device map's update with an nDevices image against a plain copy
// of the same bytes.
bool MeasureMapUpdateCost(int nDevices, int nRepetitions, bool bTable);

}  // namespace devhub_bench
