// Runs the program as its command line asks: help, the scenario of the
// simulated machine, then the application with windows, headless or
// unattended.
#pragma once

#include <iosfwd>

class CWinApp;

struct CheckupStreams {
    std::istream& in;   // commands in headless mode
    std::ostream& out;  // help, headless output and the unattended report
    std::ostream& err;  // usage and scenario errors
};

// Returns the process exit code: 2 for a usage error or a scenario that does
// not load, with --auto 0 or 1 by the report's verdict, otherwise the
// application's own code.
int RunCheckup(CWinApp& app, int argc, char** argv, const CheckupStreams& streams);
