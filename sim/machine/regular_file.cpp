#include "sim/machine/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace sim {
namespace {

std::string CannotBeRead(int error) {
    return "cannot be read: " + std::error_code(error, std::generic_category()).message();
}

std::string TooLarge(size_t max_bytes) { return "too large (more than " + std::to_string(max_bytes) + " bytes)"; }

const char* KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "an unknown kind of file";
}

// Why a file with this status is not read, or nothing.
std::string Refusal(const struct stat& info, size_t max_bytes) {
    if (!S_ISREG(info.st_mode)) return std::string("not a regular file (") + KindOf(info.st_mode) + ")";
    if (static_cast<unsigned long long>(info.st_size) > max_bytes) return TooLarge(max_bytes);
    return {};
}

// Reads at most max_bytes + 1 bytes, so that a file grown since its status
// was taken is still caught.
bool ReadBounded(int fd, size_t max_bytes, std::string* text, std::string* problem) {
    std::string data;
    char buffer[16384];
    for (;;) {
        const ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            *problem = CannotBeRead(errno);
            return false;
        }
        if (got == 0) break;
        data.append(buffer, static_cast<size_t>(got));
        if (data.size() > max_bytes) {
            *problem = TooLarge(max_bytes);
            return false;
        }
    }
    *text = std::move(data);
    return true;
}

}  // namespace

bool ReadRegularFile(const std::string& path, size_t max_bytes, std::string* text, std::string* problem) {
    // Looked at before opening, so that no device is ever opened; looked at
    // again once open, in case the name was swapped in between. Opening
    // without blocking keeps a named pipe from waiting for a writer.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        *problem = CannotBeRead(errno);
        return false;
    }
    if (std::string refusal = Refusal(info, max_bytes); !refusal.empty()) {
        *problem = refusal;
        return false;
    }
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        *problem = CannotBeRead(errno);
        return false;
    }
    bool ok = fstat(fd, &info) == 0;
    if (!ok) *problem = CannotBeRead(errno);
    if (ok) {
        *problem = Refusal(info, max_bytes);
        ok = problem->empty();
    }
    ok = ok && ReadBounded(fd, max_bytes, text, problem);
    close(fd);
    return ok;
}

}  // namespace sim
