// The debug log's only contact with the file system: appending one record to
// the log file. Kept apart so that the rest of the log stays free of system
// calls.
#pragma once

#include <string>
#include <string_view>

// Appends the bytes in one write to the file at path, creating it with mode
// 0600. Refuses symbolic links, files of other owners, hard-linked files and
// anything that is not a regular file, so a link planted in a shared folder
// cannot redirect the log, nor a named pipe hold the caller. Never blocks on
// the open. Returns false when nothing was written.
bool AppendToLogFile(const std::string& path, std::string_view bytes);
