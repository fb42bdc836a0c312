// The program's command line: how it runs (windows, headless, unattended),
// what the application does (show the dialog, register, unregister, serve)
// and the simulated scenario to load first.
#pragma once

#include <string>
#include <vector>

enum class RunMode { Default, Headless, Auto };
enum class AppAction { ShowDialog, Register, Unregister, Server, Help };

struct CheckupOptions {
    RunMode mode = RunMode::Default;
    AppAction action = AppAction::ShowDialog;
    std::string scenario;  // empty: none given
    bool bKeepRecording = false;  // --keep-recording: --auto keeps the speakerphone test's recording
};

struct CommandLineParse {
    bool ok = true;
    CheckupOptions options;
    std::string error;  // when !ok: what was wrong, for standard error
};

// args: the arguments without the program name.
CommandLineParse ParseCheckupCommandLine(const std::vector<std::string>& args);
CommandLineParse ParseCheckupCommandLine(int argc, char** argv);

// The text of --help.
std::string CheckupUsage();
