// The program without windows: the dialogs are driven by commands read from
// a stream, message boxes are printed and answered OK, and the simulated
// machine's commands are available as "sim <command>".
#pragma once

#include <iosfwd>

class CWinApp;

// Runs the application until its main dialog ends; the end of the input
// closes it as "E&xit" does. Returns the application's exit code.
int RunHeadlessSession(CWinApp& app, int argc, char** argv, std::istream& in, std::ostream& out);
