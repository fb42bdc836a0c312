/*
 * Starts the program with posix_spawn, its standard input, output and error joined to pipes. It
 * then polls them, feeding the input and collecting both outputs until the program closes them or
 * the deadline passes, sending one optional signal along the way. The child's environment is this
 * process's own, with the call's changes applied. A child that times out is killed, and every
 * started child is reaped before the result returns.
 */
#include "checkup/tests/program_run.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

// Drops each inherited entry whose name is in changes, then adds the non-empty ones. For example,
// {"HOME": ""} removes HOME and {"LANG": "C"} replaces it.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> entries;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        if (!changes.contains(text.substr(0, text.find('=')))) entries.push_back(text);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) entries.push_back(name + "=" + value);
    return entries;
}

// The pointers point into texts, which must stay alive and unchanged until the spawn. The trailing
// nullptr ends argv or envp.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

struct Pipe {
    int read = -1;
    int write = -1;
    bool Open() {
        int fds[2];
        // With O_CLOEXEC, the child keeps only the ends dup'd onto 0 to 2. A stray write end kept
        // by the child would keep the parent's read from ever reaching end of file.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
};

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

// Sends the call's signal once its moment has come.
void SignalWhenDue(const ProgramSignal* pSignal, pid_t pid, ProgramResult* result) {
    // Sent at most once. bSignalled is set only if kill succeeded, so a failed kill is tried again
    // on the next round.
    if (!pSignal || result->bSignalled || !pSignal->when || !pSignal->when()) return;
    result->bSignalled = kill(pid, pSignal->nSignal) == 0;
}

// Feeds the input and drains both outputs until the program closes them or
// the deadline passes.
bool Exchange(int& in, int& out, int& err, std::string_view input, const ProgramSignal* pSignal, pid_t pid,
              ProgramResult* result, std::chrono::steady_clock::time_point deadline) {
    const bool bWatching = pSignal != nullptr;
    // Ends when both outputs are closed, even if input is still open.
    while (out >= 0 || err >= 0) {
        SignalWhenDue(pSignal, pid, result);
        // poll ignores negative descriptors, so pipes already closed drop out.
        pollfd fds[3] = {{in, POLLOUT, 0}, {out, POLLIN, 0}, {err, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        // While a signal is pending, it waits at most 20 ms so that when() is asked often.
        // Otherwise it waits up to the deadline.
        const int nWait = bWatching && !result->bSignalled ? std::min<int>(20, static_cast<int>(left.count()))
                                                          : static_cast<int>(left.count());
        // A failed poll, such as one interrupted by a signal, is simply retried. The deadline is
        // checked again first.
        if (poll(fds, 3, nWait) < 0) continue;
        if (in >= 0 && fds[0].revents != 0) {
            const ssize_t written = input.empty() ? 0 : write(in, input.data(), input.size());
            if (written > 0) input.remove_prefix(static_cast<size_t>(written));
            // Closing input once everything is written gives the program end of file. Empty input,
            // or a write that fails, closes it too.
            if (written <= 0 || input.empty()) CloseFd(in);
        }
        int* readers[2] = {&out, &err};
        std::string* texts[2] = {&result->out, &result->err};
        for (int i = 0; i < 2; ++i) {
            if (*readers[i] < 0 || fds[i + 1].revents == 0) continue;
            char buffer[4096];
            // Zero means end of file and negative means an error; both close that reader.
            const ssize_t got = read(*readers[i], buffer, sizeof buffer);
            if (got > 0) texts[i]->append(buffer, static_cast<size_t>(got));
            else CloseFd(*readers[i]);
        }
    }
    return true;
}

}  // namespace

ProgramResult RunProgram(const std::string& program, const ProgramCall& call, std::chrono::milliseconds deadline,
                         const ProgramSignal* pSignal) {
    ProgramResult result;
    Pipe in, out, err;
    if (!in.Open() || !out.Open() || !err.Open()) return result;
    // For the whole test process, so that a write to a program that has gone fails instead of
    // ending the test.
    signal(SIGPIPE, SIG_IGN);  // a program that ends without reading all its input

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in.read, STDIN_FILENO);
    if (call.stdoutFile.empty())
        posix_spawn_file_actions_adddup2(&actions, out.write, STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, call.stdoutFile.c_str(), O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err.write, STDERR_FILENO);

    std::vector<std::string> args{program};
    args.insert(args.end(), call.args.begin(), call.args.end());
    std::vector<std::string> environment = Environment(call.environment);
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(environment);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends. If out.write stayed open here, the output pipe would
    // never report end of file.
    CloseFd(in.read);
    CloseFd(out.write);
    CloseFd(err.write);
    // posix_spawn returns an error number. The text goes to err and nExitCode stays -1.
    if (spawned != 0) {
        result.err = std::string("cannot start ") + program + ": " + std::strerror(spawned);
        CloseFd(in.write);
        CloseFd(out.read);
        CloseFd(err.read);
        return result;
    }

    const auto until = std::chrono::steady_clock::now() + deadline;
    result.bTimedOut = !Exchange(in.write, out.read, err.read, call.input, pSignal, pid, &result, until);
    // Killed at the deadline, then reaped below. nExitCode stays -1.
    if (result.bTimedOut) kill(pid, SIGKILL);
    CloseFd(in.write);
    CloseFd(out.read);
    CloseFd(err.read);
    int status = 0;
    // Retried when interrupted, so the child is always reaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The exit code is recorded only for a normal exit. Death by a signal leaves -1.
    if (!result.bTimedOut && WIFEXITED(status)) result.nExitCode = WEXITSTATUS(status);
    return result;
}
