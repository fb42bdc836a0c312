// Where the test-only device-manager libraries are, and the steering
// interface of the scripted one.
#pragma once

#include "checkup/tests/fake_devhub/fake_devhub_control.h"

// Folders the loader can be pointed at with SetLibrarySearchFolder().
inline constexpr const char* kFakeDevhubFolder = FAKE_DEVHUB_DIR;
inline constexpr const char* kNoExportDevhubFolder = NO_EXPORT_DEVHUB_DIR;
inline constexpr const char* kNoDevhubFolder = NO_DEVHUB_DIR;

// Points the loader at the scripted library, loads it and returns its
// steering interface, reset to an empty device list.
FakeDevhub& LoadFakeDevhub();
