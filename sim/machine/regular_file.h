// Reading a file named from outside (a command line, the environment, a
// command) without letting it stall or flood the machine: only a regular
// file is read, never a named pipe (which blocks until someone writes), a
// device (/dev/zero never ends) or a folder, and only up to a limit.
#pragma once

#include <cstddef>
#include <string>

namespace sim {

// Reads the whole file into *text. On failure returns false with what is
// wrong in *problem ("cannot be read: <reason>", "not a regular file (a
// named pipe)", "too large (more than <n> bytes)"), without the file name.
bool ReadRegularFile(const std::string& path, size_t max_bytes, std::string* text, std::string* problem);

}  // namespace sim
