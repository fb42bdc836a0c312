/*
 * Runs the application once with its dialogs driven from a stream, after registering the simulated
 * machine's commands.
 */
#include "checkup/headless_session.h"

#include "checkup/sim_commands.h"
#include "platform/dialogs/headless_front_end.h"

int RunHeadlessSession(CWinApp& app, int argc, char** argv, std::istream& in, std::ostream& out) {
    RegisterSimulationCommands();
    HeadlessFrontEnd frontEnd(in, out);
    SetDialogFrontEnd(&frontEnd);
    const int nExitCode = app.Run(argc, argv);
    // Cleared before frontEnd, a local, is destroyed, so no dialog call can reach it afterwards.
    SetDialogFrontEnd(nullptr);
    return nExitCode;
}
