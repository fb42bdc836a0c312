// The simulated machine's commands in the headless command language, so that
// a script can plug, unplug, sleep and resume while the dialogs run.
#pragma once

// Adds "sim <command>" (any command of the simulated machine) and the
// everyday ones by their own names: plug, unplug, sleep, resume, devices.
// Calling it again changes nothing.
void RegisterSimulationCommands();
