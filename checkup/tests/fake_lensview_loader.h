// The scripted video component for tests of the camera test's logic.
#pragma once

#include "checkup/tests/fake_lensview/fake_lensview_control.h"

inline constexpr const char* kFakeLensViewFolder = FAKE_LENSVIEW_DIR;

// Points the loader at the scripted component, loads it and returns its
// steering interface, reset to script.
FakeLensView& LoadFakeLensView(const FakeLensScript& script);

// Paths as the component lists them (lower case, as a real list gives them).
std::u16string LensPath(const char* vid_pid, char instance = '0');
