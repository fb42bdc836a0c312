/*
 * Holds the fixed --help text that RunCheckup prints. It documents the modes, the --auto report's
 * keys, the options, the component switches and the exit statuses.
 */
#include "checkup/command_line.h"

// The text has to match the parser and the runner, because people and scripts rely on it. The
// parser accepts the component switches with '/' or '-' in any case. It refuses --keep-recording
// without --auto, and refuses combining --auto with --headless. The exit statuses listed are the
// ones the runner's header describes: 2 for usage and scenario errors, and 0 or 1 from the --auto
// verdict.
std::string CheckupUsage() {
    // A raw string literal keeps the backslashes in "HKCR\AppID\checkup" and "\xHH" as printed
    // characters instead of escapes. It also keeps the line breaks and indentation exactly as
    // shown. The report keys listed here, such as "camera-test-button", "reason" and "result", are
    // the ones DiagnosticReport::Print writes. They must change together.
    return R"(Usage: checkup [--headless | --auto [--keep-recording]] [--scenario NAME|FILE]
       checkup /RegServer | /UnregServer | /Embedding | /Automation
       checkup --help

Auditron MX7700 Diagnostic Utility: checks that one camera and one
speakerphone are connected and opens their tests.

Modes:
  (none)       With a display (DISPLAY set, built with GTK) the main dialog
               opens in a window; without one checkup runs as --headless.
  --headless   No windows. The dialogs are driven by commands read from
               standard input (listed below); every message box text is
               printed on its own line and answered OK. The simulated
               machine's commands are available as "sim <command>" (for
               example "sim sleep", "sim help"). End of input leaves the
               program as "E&xit" does. A line longer than 4096 characters
               is skipped with an error; control characters in what is
               printed are shown as \xHH.
  --auto       Runs the diagnostic without a person and prints a report of
               "key: value" lines:
                 device: <type> <vid>:<pid> id=<id> "<name>"   (each device of
                                                  the maker; type camera,
                                                  microphone, speaker or hid)
                 message: <text>                 (each message box)
                 camera-test-button: enabled|disabled
                 speakerphone-test-button: enabled|disabled
                 camera-test-<check>: ok|wrong (<what was seen>)
                                                 (pictures, tilt-up, tilt-down,
                                                  pan-right, pan-left, zoom-in,
                                                  zoom-out)
                 camera-test: passed|failed|not-run
                 speakerphone-test: passed|failed|not-run
                 reason: <why the run did not pass>   (one per problem)
                 result: pass|fail
               "pass" means: the device-manager library was bound, exactly
               one camera and one speakerphone were found, and both tests
               ran and passed. The camera test runs when "Test &Camera" is
               enabled: it waits for pictures, presses each pan and tilt
               button, moves the zoom slider to both ends and reads from the
               simulated camera that it moved. The speakerphone test runs
               when "Test &Speakerphone" is enabled: it presses "Start",
               waits for the recording to be played back and checks the
               recording (its header must describe its data, and the beep
               must be heard in its first two seconds); a failure the
               dialog shows ("Record failed.", "Device connection was
               lost.", "Playback failed.") ends it as failed.

Options:
  --scenario NAME|FILE  Load the simulated machine's scenario NAME (from the
               shipped scenario folder) or the scenario file FILE before
               anything else; without it, the one MX7700_SIM_SCENARIO names.
               A scenario that cannot be loaded (a malformed line, a file
               that is not a regular file or is too large) is reported
               with its file name and the reason, and checkup exits with 2.
  --keep-recording
               With --auto: keep the speakerphone test's recording and name
               it in the report ("recording: <path>"). Without it --auto
               removes every file it wrote in the temporary folder (the
               beep, the recording and their empty ".tmp" twins) once the
               recording has been checked.
  --help       Show this text.

Component switches (case does not matter, '/' or '-'):
  /RegServer   Write the program's registration (HKCR\AppID\checkup) and exit.
  /UnregServer Remove that registration and exit.
  /Embedding, /Automation
               Start as a component server: no window, the program keeps
               running its message loop.

Exit status:
  0  success; with --auto: the report says "result: pass"
  1  with --auto: the report says "result: fail", or it could not be
     written (a message on standard error says so); /RegServer and
     /UnregServer: the registration could not be changed
  2  a usage error, a scenario that could not be loaded (from --scenario
     or MX7700_SIM_SCENARIO), or help or headless output that could not be
     written
)";
}
