// Runs a program as a person's shell would: as a process of its own, with
// standard input from a string and its output and exit code collected.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

struct ProgramCall {
    std::vector<std::string> args;  // without the program itself
    std::string input;              // standard input, then its end
    // Set in the program's environment (added or replaced); an empty value
    // removes the variable.
    std::map<std::string, std::string> environment;
    std::string stdoutFile;  // when set, standard output goes to this file (e.g. /dev/full)
};

// A signal sent to the program while it runs, once when() says so (asked
// every few milliseconds).
struct ProgramSignal {
    std::function<bool()> when;
    int nSignal = 0;
};

struct ProgramResult {
    int nExitCode = -1;      // -1 when it did not end by itself
    bool bTimedOut = false;  // killed at the deadline
    bool bSignalled = false;  // the ProgramSignal was sent
    std::string out;
    std::string err;
};

ProgramResult RunProgram(const std::string& program, const ProgramCall& call,
                         std::chrono::milliseconds deadline = std::chrono::seconds(60),
                         const ProgramSignal* pSignal = nullptr);
