// A file of the host's file system open through CreateFileW: the kernel
// object behind the handle. Platform-internal.
#pragma once

#include <string>

#include "platform/sync/kernel_object.h"

namespace platform::files {

class HostFile final : public KernelObject {
public:
    HostFile(int fd, bool readable, bool writable) : fd_(fd), readable_(readable), writable_(writable) {}
    ~HostFile() override;
    HostFile(const HostFile&) = delete;
    HostFile& operator=(const HostFile&) = delete;

    int fd() const { return fd_; }
    bool readable() const { return readable_; }
    bool writable() const { return writable_; }

private:
    int fd_;
    bool readable_;
    bool writable_;
};

// Opens path (UTF-8) as CreateFileW describes; ERROR_SUCCESS with *fd, or
// the platform error.
DWORD OpenHostFile(const std::string& path, DWORD access, DWORD disposition, int* fd);

// The platform error for an errno value of a file call.
DWORD ErrorFromErrno(int error);

}  // namespace platform::files
