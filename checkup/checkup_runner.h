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

// Returns the process exit code: 2 for a usage error, a scenario (from
// --scenario or the environment) that does not load, or help or headless
// output that could not be written; with --auto 0 or 1 by the report's
// verdict, and 1 when the report could not be written; otherwise the
// application's own code.
int RunCheckup(CWinApp& app, int argc, char** argv, const CheckupStreams& streams);
