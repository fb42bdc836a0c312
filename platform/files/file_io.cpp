// Reading, writing, sizing, renaming and deleting files.
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "platform/files/fileapi.h"
#include "platform/files/host_file.h"
#include "platform/types/wstr.h"

namespace {

using platform::files::HostFile;

// The file behind a handle, checked for the access the call needs; null with
// the last error set otherwise.
std::shared_ptr<HostFile> FileFor(HANDLE handle, bool write, bool read) {
    // An empty lookup becomes ERROR_INVALID_HANDLE. GetFileSizeEx asks for neither access, so any
    // open file passes the access check.
    auto file = LookupKernelObjectAs<HostFile>(handle);
    if (!file) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if ((write && !file->writable()) || (read && !file->readable())) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    return file;
}

// Every exit sets the last error, even on success, and only ERROR_SUCCESS gives TRUE.
BOOL Done(DWORD error) {
    SetLastError(error);
    return error == ERROR_SUCCESS ? TRUE : FALSE;
}

}  // namespace

BOOL WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, DWORD* lpNumberOfBytesWritten,
               OVERLAPPED* lpOverlapped) {
    // The count is zeroed first, so it reads 0 after any early failure.
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = 0;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToWrite != 0)) return Done(ERROR_INVALID_PARAMETER);
    const auto file = FileFor(hFile, true, false);
    if (!file) return FALSE;
    // A write beyond the process's file-size limit fails as on a full disk
    // instead of ending the program.
    static const bool bSizeSignalIgnored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;
    (void)bSizeSignalIgnored;
    const auto* bytes = static_cast<const BYTE*>(lpBuffer);
    DWORD written = 0;
    DWORD error = ERROR_SUCCESS;
    while (written < nNumberOfBytesToWrite) {
        const ssize_t n = ::write(file->fd(), bytes + written, nNumberOfBytesToWrite - written);
        // An interrupted write is retried without counting. A short write continues with the rest,
        // so written adds up the partial writes.
        if (n < 0 && errno == EINTR) continue;
        // A write of 0 bytes for a nonzero request becomes ERROR_WRITE_FAULT, and so does an errno
        // that maps to ERROR_GEN_FAILURE.
        if (n <= 0) {
            error = n < 0 ? platform::files::ErrorFromErrno(errno) : ERROR_WRITE_FAULT;
            if (error == ERROR_GEN_FAILURE) error = ERROR_WRITE_FAULT;
            break;
        }
        written += static_cast<DWORD>(n);
    }
    // The count of bytes written is reported even when the loop stopped on an error.
    if (lpNumberOfBytesWritten) *lpNumberOfBytesWritten = written;
    return Done(error);
}

BOOL ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, DWORD* lpNumberOfBytesRead,
              OVERLAPPED* lpOverlapped) {
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = 0;
    if (lpOverlapped || (!lpBuffer && nNumberOfBytesToRead != 0)) return Done(ERROR_INVALID_PARAMETER);
    const auto file = FileFor(hFile, false, true);
    if (!file) return FALSE;
    ssize_t n = -1;
    do {
        // This is a single read: fewer bytes than asked, including 0 at the end of the file, still
        // succeeds. Only EINTR is retried.
        n = ::read(file->fd(), lpBuffer, nNumberOfBytesToRead);
    } while (n < 0 && errno == EINTR);
    if (n < 0) return Done(ERROR_READ_FAULT);
    if (lpNumberOfBytesRead) *lpNumberOfBytesRead = static_cast<DWORD>(n);
    return Done(ERROR_SUCCESS);
}

BOOL GetFileSizeEx(HANDLE hFile, LARGE_INTEGER* lpFileSize) {
    if (!lpFileSize) return Done(ERROR_INVALID_PARAMETER);
    const auto file = FileFor(hFile, false, false);
    if (!file) return FALSE;
    struct stat info {};
    if (::fstat(file->fd(), &info) != 0) return Done(ERROR_READ_FAULT);
    lpFileSize->QuadPart = static_cast<LONGLONG>(info.st_size);
    return Done(ERROR_SUCCESS);
}

BOOL FlushFileBuffers(HANDLE hFile) {
    const auto file = FileFor(hFile, true, false);
    if (!file) return FALSE;
    return Done(::fsync(file->fd()) == 0 ? ERROR_SUCCESS : ERROR_WRITE_FAULT);
}

BOOL DeleteFileW(LPCWSTR lpFileName) {
    if (lpFileName == nullptr || *lpFileName == 0) return Done(ERROR_INVALID_PARAMETER);
    if (::unlink(to_utf8(lpFileName).c_str()) != 0) return Done(platform::files::ErrorFromErrno(errno));
    return Done(ERROR_SUCCESS);
}

BOOL MoveFileExW(LPCWSTR lpExistingFileName, LPCWSTR lpNewFileName, DWORD dwFlags) {
    if (!lpExistingFileName || !*lpExistingFileName || !lpNewFileName || !*lpNewFileName ||
        (dwFlags & ~MOVEFILE_REPLACE_EXISTING) != 0)
        return Done(ERROR_INVALID_PARAMETER);
    // With RENAME_NOREPLACE the kernel refuses an existing new name in the same step as the
    // rename, so there is no gap between a check and the rename. Its EEXIST maps to
    // ERROR_ALREADY_EXISTS below.
    const unsigned int flags = (dwFlags & MOVEFILE_REPLACE_EXISTING) != 0 ? 0 : RENAME_NOREPLACE;
    const std::string from = to_utf8(lpExistingFileName);
    const std::string to = to_utf8(lpNewFileName);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), flags) != 0)
        return Done(errno == EEXIST ? ERROR_ALREADY_EXISTS : platform::files::ErrorFromErrno(errno));
    return Done(ERROR_SUCCESS);
}
