// The maker's page program on the simulated machine, for people: once
// enabled, every start of "OrvDPPApp.exe" opens a small window that lists
// the properties of the camera its parameters name, where the real program
// would show its pages.
#pragma once

namespace sim::window {

// Call on the user-interface thread after GTK is initialised (starts from
// any thread are shown there). Later calls do nothing.
void ShowPageProgramWindows();

}  // namespace sim::window
