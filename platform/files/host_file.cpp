#include "platform/files/host_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/fileapi.h"

namespace platform::files {
namespace {

// The open flags of a disposition; -1 for one the platform does not know.
int DispositionFlags(DWORD disposition) {
    switch (disposition) {
    case CREATE_NEW: return O_CREAT | O_EXCL;
    case CREATE_ALWAYS: return O_CREAT | O_TRUNC;
    case OPEN_EXISTING: return 0;
    case OPEN_ALWAYS: return O_CREAT;
    case TRUNCATE_EXISTING: return O_TRUNC;
    default: return -1;
    }
}

// The folder part of path exists? Tells a missing file from a missing folder.
bool FolderExists(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return true;
    struct stat info {};
    return ::stat(slash == 0 ? "/" : path.substr(0, slash).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Only regular files are opened. A file with a second name (a hard link)
// is not written: whoever planted the name would get the write in a file of
// theirs.
DWORD RefusedForWriting(int fd, bool writable) {
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) return ERROR_ACCESS_DENIED;
    if (writable && info.st_nlink > 1) return ERROR_CANT_ACCESS_FILE;
    return ERROR_SUCCESS;
}

}  // namespace

HostFile::~HostFile() {
    if (fd_ >= 0) ::close(fd_);
}

DWORD ErrorFromErrno(int error) {
    switch (error) {
    case ENOENT: return ERROR_FILE_NOT_FOUND;
    case ENOTDIR: return ERROR_PATH_NOT_FOUND;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ENXIO: return ERROR_ACCESS_DENIED;  // ENXIO: a pipe nobody reads
    case ELOOP: return ERROR_CANT_ACCESS_FILE;
    case ENAMETOOLONG: return ERROR_INVALID_NAME;
    case ENOSPC:
    case EDQUOT: return ERROR_DISK_FULL;
    case EFBIG: return ERROR_FILE_TOO_LARGE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    default: return ERROR_GEN_FAILURE;
    }
}

DWORD OpenHostFile(const std::string& path, DWORD access, DWORD disposition, int* fd) {
    const int create_flags = DispositionFlags(disposition);
    const bool readable = (access & GENERIC_READ) != 0;
    const bool writable = (access & GENERIC_WRITE) != 0;
    if (path.empty() || create_flags < 0 || (disposition == TRUNCATE_EXISTING && !writable))
        return ERROR_INVALID_PARAMETER;
    // Emptying waits until the file has been checked: a refused file keeps
    // what it holds.
    int flags = O_CLOEXEC | O_NONBLOCK | (create_flags & ~O_TRUNC);
    flags |= readable && writable ? O_RDWR : writable ? O_WRONLY : O_RDONLY;
    // Creating or truncating never goes through a link someone planted.
    if (create_flags != 0) flags |= O_NOFOLLOW;
    const int opened = ::open(path.c_str(), flags, 0600);
    if (opened < 0) {
        const int error = errno;
        if (error == ENOENT && !FolderExists(path)) return ERROR_PATH_NOT_FOUND;
        return ErrorFromErrno(error);
    }
    if (const DWORD refused = RefusedForWriting(opened, writable); refused != ERROR_SUCCESS) {
        ::close(opened);
        return refused;
    }
    if ((create_flags & O_TRUNC) != 0 && ::ftruncate(opened, 0) != 0) {
        const int error = errno;
        ::close(opened);
        return ErrorFromErrno(error);
    }
    // Regular files never block; the flag only kept a pipe from doing so.
    ::fcntl(opened, F_SETFL, ::fcntl(opened, F_GETFL) & ~O_NONBLOCK);
    *fd = opened;
    return ERROR_SUCCESS;
}

}  // namespace platform::files
