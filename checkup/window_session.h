// The program with real windows: the GTK front end shows the dialogs.
#pragma once

#include <optional>

class CWinApp;

// Runs the application with its dialogs in windows and returns its exit
// code; nothing when this build has no window front end or there is no
// display to open, so that the caller can run headless instead.
std::optional<int> TryRunWindowSession(CWinApp& app, int argc, char** argv);
