#include "devhub/support/debug_log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
bool IsOwnPlainFile(int fd) {
    struct stat info {};
    if (fstat(fd, &info) != 0) return false;
    return S_ISREG(info.st_mode) && info.st_uid == geteuid() && info.st_nlink == 1;
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = write(fd, bytes.data(), bytes.size());
        if (written <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}
}  // namespace

bool AppendToLogFile(const std::string& path, std::string_view bytes) {
    // Without O_NONBLOCK a named pipe planted under the log's name would hold
    // the open, and with it the caller's thread, until someone reads it.
    const int fd =
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC | O_NONBLOCK, 0600);
    if (fd < 0) return false;
    const bool ok = IsOwnPlainFile(fd) && WriteAll(fd, bytes);
    close(fd);
    return ok;
}
