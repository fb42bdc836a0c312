// The two timed scenarios of the core benchmark; each prints its figures.
#pragma once

namespace devhub_bench {

// Plugs the camera in the simulated machine and times the way to a client
// sink of the loaded library, over a few rounds. Returns false on failure.
bool MeasurePlugLatency(int nRounds);

// Times the device map's update with a 1,000-device image against a plain
// copy of the same bytes.
bool MeasureMapUpdateCost(int nDevices, int nRepetitions);

}  // namespace devhub_bench
