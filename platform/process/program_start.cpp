// Starting host programs (for ShellExecuteExW) and handles of the
// machine's started programs.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "platform/process/process_object.h"
#include "platform/process/processes.h"
#include "platform/types/wstr.h"

extern char** environ;

namespace platform::process {
namespace {

// Waits for the child on a thread of its own, so that it never lingers as a
// zombie whether or not anybody keeps or waits on its handle.
void Reap(pid_t pid, std::shared_ptr<ProcessObject> object) {
    auto wait = [pid, object] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        object->MarkExited();
    };
    try {
        std::thread(wait).detach();
    } catch (const std::system_error&) {
        wait();  // no thread to spare: wait here rather than leave a zombie
    }
}

}  // namespace

DWORD StartHostProgram(const std::u16string& path, const std::u16string& parameters, HANDLE* phProcess) {
    if (phProcess) *phProcess = nullptr;
    const std::string file = to_utf8(path);
    const std::string argument = to_utf8(parameters);
    if (file.empty() || file[0] != '/') return ERROR_FILE_NOT_FOUND;
    char* argv[3] = {const_cast<char*>(file.c_str()), parameters.empty() ? nullptr : const_cast<char*>(argument.c_str()),
                     nullptr};
    pid_t pid = 0;
    const int status = posix_spawn(&pid, file.c_str(), nullptr, nullptr, argv, environ);
    if (status != 0) return status == ENOENT ? ERROR_FILE_NOT_FOUND : ERROR_ACCESS_DENIED;
    ProcessEntry entry;
    entry.pid = static_cast<DWORD>(pid);
    entry.uid = CurrentUid();
    entry.session = SessionOfUid(entry.uid);
    entry.image = path;
    auto object = std::make_shared<ProcessObject>(std::move(entry), PROCESS_QUERY_INFORMATION | SYNCHRONIZE);
    Reap(pid, object);
    if (phProcess) *phProcess = RegisterKernelObject(object);
    return ERROR_SUCCESS;
}

HANDLE MachineProcessHandle(DWORD pid) {
    auto entry = FindProcess(pid);
    const bool running = entry.has_value();
    if (!entry) {
        entry = ProcessEntry{};
        entry->pid = pid;
        entry->machine = true;
    }
    auto object = std::make_shared<ProcessObject>(std::move(*entry), PROCESS_QUERY_INFORMATION | SYNCHRONIZE);
    if (!running) object->MarkExited();
    return RegisterKernelObject(object);
}

}  // namespace platform::process
