/*
 * Turns the command line into one checkup run and the process exit code. RunCheckup parses the
 * options, answers --help, arms the Ctrl+C relay for unattended dialog runs, loads the chosen
 * scenario and then calls RunApplication. RunApplication runs the component switches directly;
 * otherwise it picks the unattended front end, the headless command session, or by default a
 * window session that falls back to headless. Error messages go to the error stream through
 * PrintError, with unprintable characters escaped.
 */
#include "checkup/checkup_runner.h"

#include <cstdlib>
#include <istream>
#include <ostream>

#include "checkup/auto_front_end.h"
#include "checkup/command_line.h"
#include "checkup/headless_session.h"
#include "checkup/interrupt_relay.h"
#include "checkup/sim_commands.h"
#include "checkup/window_session.h"
#include "platform/dialogs/headless_commands.h"
#include "platform/types/printable.h"
#include "sim/sim.h"

namespace {

// 1 marks a failed run; 2 marks bad usage, a broken scenario or output that could not be written.
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

void PrintError(std::ostream& err, const std::string& text) {
    err << "checkup: " << EscapeUnprintable(text) << '\n';
    err.flush();
}

// Output that did not reach its reader is a failure, not a run that went well.
bool Flushed(std::ostream& out) {
    out.flush();
    return !out.fail();
}

int RunUnattended(CWinApp& app, int argc, char** argv, const CheckupOptions& options, const CheckupStreams& streams) {
    CAutoFrontEnd frontEnd(options.bKeepRecording);
    // Dialogs go to this front end only while the application runs, and it is cleared again before
    // the report is read.
    SetDialogFrontEnd(&frontEnd);
    {
        // The relay forwards Ctrl+C to the front end only for this scope, which is the span of
        // app.Run.
        const CInterruptRelay relay([&frontEnd] { frontEnd.Interrupt(); });
        app.Run(argc, argv);
    }
    SetDialogFrontEnd(nullptr);
    // A nonzero relay code means the run was interrupted, and it takes precedence over the report.
    if (const int nExitCode = CInterruptRelay::ExitCode(); nExitCode != 0) {
        PrintError(streams.err, "interrupted; the files of this run were removed");
        return nExitCode;
    }
    if (!frontEnd.Report().Print(streams.out)) {
        PrintError(streams.err, "the report could not be written to standard output");
        return kFailed;
    }
    return frontEnd.Report().ExitCode();
}

int RunHeadless(CWinApp& app, int argc, char** argv, const CheckupStreams& streams) {
    // The session's own exit code stands unless standard output fails to flush.
    const int nExitCode = RunHeadlessSession(app, argc, argv, streams.in, streams.out);
    if (!Flushed(streams.out)) {
        PrintError(streams.err, "the output could not be written to standard output");
        return kUsageError;
    }
    return nExitCode;
}

int RunApplication(CWinApp& app, int argc, char** argv, const CheckupOptions& options, const CheckupStreams& streams) {
    // The component switches show nothing.
    if (options.action != AppAction::ShowDialog) return app.Run(argc, argv);
    switch (options.mode) {
    case RunMode::Auto:
        return RunUnattended(app, argc, argv, options, streams);
    case RunMode::Headless:
        return RunHeadless(app, argc, argv, streams);
    case RunMode::Default:
        break;
    }
    // An empty optional means no window session could run, so the headless session takes over.
    if (std::optional<int> nExitCode = TryRunWindowSession(app, argc, argv)) return *nExitCode;
    return RunHeadless(app, argc, argv, streams);
}

int PrintHelp(const CheckupStreams& streams) {
    // The simulation commands are registered first so that HeadlessCommandHelp lists them.
    RegisterSimulationCommands();
    streams.out << CheckupUsage() << "\nCommands of --headless:\n" << HeadlessCommandHelp();
    if (!Flushed(streams.out)) {
        PrintError(streams.err, "the help could not be written to standard output");
        return kUsageError;
    }
    return 0;
}

// The world comes from --scenario, else from the environment. Either is
// loaded here, before the first device call, so that a broken one stops the
// program with its reason instead of leaving it an empty machine.
bool LoadChosenScenario(const CheckupOptions& options, std::ostream& err) {
    std::string error;
    if (!options.scenario.empty()) {
        if (sim::LoadScenario(options.scenario, &error)) return true;
        PrintError(err, error);
        return false;
    }
    const char* pszChosen = std::getenv(sim::kScenarioEnvironmentVariable);
    // An unset or empty variable means no scenario, and the run goes on without loading one.
    if (pszChosen == nullptr || *pszChosen == '\0' || sim::LoadScenario(pszChosen, &error)) return true;
    PrintError(err, error + " (named by " + sim::kScenarioEnvironmentVariable + ")");
    return false;
}

}  // namespace

int RunCheckup(CWinApp& app, int argc, char** argv, const CheckupStreams& streams) {
    const CommandLineParse parse = ParseCheckupCommandLine(argc, argv);
    if (!parse.ok) {
        PrintError(streams.err, parse.error);
        streams.err << "Try 'checkup --help' for the options.\n";
        return kUsageError;
    }
    if (parse.options.action == AppAction::Help) return PrintHelp(streams);
    // Before the scenario starts the machine's threads: they must not take
    // the events.
    if (parse.options.mode == RunMode::Auto && parse.options.action == AppAction::ShowDialog &&
        !CInterruptRelay::Arm()) {
        PrintError(streams.err, "cannot watch for Ctrl+C");
        return kFailed;
    }
    if (!LoadChosenScenario(parse.options, streams.err)) return kUsageError;
    return RunApplication(app, argc, argv, parse.options, streams);
}
