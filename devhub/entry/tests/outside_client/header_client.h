// The part of the outside client written against the public header: it
// loads the library by file name and calls the export the header names.
// Objects cross as untyped addresses, so the caller reads them through its
// own declarations.
#pragma once

#include <string>

namespace outside_client {

struct LoadedFactory {
    void* module = nullptr;   // from dlopen; null when the library was not found
    void* factory = nullptr;  // null when the export is missing or failed
    int result = -1;          // what the export answered
    std::string problem;      // what the loader said when module or export is missing
};

// Loads the library of that file name from the folder of the running
// program, as a program that ships beside it does.
LoadedFactory LoadFactory(const std::string& file);
void Unload(const LoadedFactory& loaded);

}  // namespace outside_client
