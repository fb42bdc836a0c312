// Where library names lead: the platform's "name.dll" becomes the shared
// object "libname.so" in the library search folder.
#pragma once

#include <string>

#include "platform/types/wintypes.h"

// The search folder: set by SetLibrarySearchFolder, else the executable's.
std::string library_search_folder();
void set_library_search_folder(const char* folder);

// The extra folder of SetDllDirectoryW (UTF-8), empty when none is set.
std::string dll_directory();
void set_dll_directory(const std::string& folder);

// Absolute path of the running executable, from /proc/self/exe.
std::string executable_path();

// The file to open for a library name (UTF-8): absolute paths and names
// ending in ".so" as given; otherwise "lib" + the name without its ".dll"
// ending + ".so", in the search folder.
std::string resolve_library_path(const std::string& name);
// The same name in the SetDllDirectoryW folder; empty when no folder is set
// or the name is not a bare library name.
std::string resolve_in_dll_directory(const std::string& name);
