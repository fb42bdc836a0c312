#include "checkup/checkup_runner.h"

#include <istream>
#include <ostream>

#include "checkup/auto_front_end.h"
#include "checkup/command_line.h"
#include "checkup/headless_session.h"
#include "checkup/sim_commands.h"
#include "checkup/window_session.h"
#include "platform/dialogs/headless_commands.h"
#include "sim/sim.h"

namespace {

constexpr int kUsageError = 2;

int RunUnattended(CWinApp& app, int argc, char** argv, std::ostream& out) {
    CAutoFrontEnd frontEnd;
    SetDialogFrontEnd(&frontEnd);
    app.Run(argc, argv);
    SetDialogFrontEnd(nullptr);
    frontEnd.Report().Print(out);
    return frontEnd.Report().ExitCode();
}

int RunApplication(CWinApp& app, int argc, char** argv, const CheckupOptions& options, const CheckupStreams& streams) {
    // The component switches show nothing.
    if (options.action != AppAction::ShowDialog) return app.Run(argc, argv);
    switch (options.mode) {
    case RunMode::Auto:
        return RunUnattended(app, argc, argv, streams.out);
    case RunMode::Headless:
        return RunHeadlessSession(app, argc, argv, streams.in, streams.out);
    case RunMode::Default:
        break;
    }
    if (std::optional<int> nExitCode = TryRunWindowSession(app, argc, argv)) return *nExitCode;
    return RunHeadlessSession(app, argc, argv, streams.in, streams.out);
}

}  // namespace

int RunCheckup(CWinApp& app, int argc, char** argv, const CheckupStreams& streams) {
    const CommandLineParse parse = ParseCheckupCommandLine(argc, argv);
    if (!parse.ok) {
        streams.err << "checkup: " << parse.error << "\nTry 'checkup --help' for the options.\n";
        return kUsageError;
    }
    if (parse.options.action == AppAction::Help) {
        RegisterSimulationCommands();
        streams.out << CheckupUsage() << "\nCommands of --headless:\n" << HeadlessCommandHelp();
        return 0;
    }
    if (!parse.options.scenario.empty()) {
        std::string error;
        if (!sim::LoadScenario(parse.options.scenario, &error)) {
            streams.err << "checkup: " << error << '\n';
            return kUsageError;
        }
    }
    return RunApplication(app, argc, argv, parse.options, streams);
}
