#include "checkup/command_line.h"

std::string CheckupUsage() {
    return R"(Usage: checkup [--headless | --auto] [--scenario NAME|FILE]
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
               program as "E&xit" does.
  --auto       Runs the diagnostic without a person and prints a report of
               "key: value" lines:
                 device: <type> <vid>:<pid> id=<id> "<name>"   (each device of
                                                  the maker; type camera,
                                                  microphone, speaker or hid)
                 message: <text>                 (each message box)
                 camera-test-button: enabled|disabled
                 speakerphone-test-button: enabled|disabled
                 camera-<check>: ok|wrong (<what was seen>)
                                                 (pictures, tilt-up, tilt-down,
                                                  pan-right, pan-left, zoom-in,
                                                  zoom-out)
                 camera-test: passed|failed|not-run
                 speakerphone-test: passed|failed (<reason>)|not-run
                 result: pass|fail
               The camera test runs when "Test &Camera" is enabled: it waits
               for pictures, presses each pan and tilt button, moves the zoom
               slider to both ends and reads from the simulated camera that
               it moved. The speakerphone test is not yet available.

Options:
  --scenario NAME|FILE  Load the simulated machine's scenario NAME (from the
               shipped scenario folder) or the scenario file FILE before
               anything else; on an error checkup prints it and exits with 2.
  --help       Show this text.

Component switches (case does not matter, '/' or '-'):
  /RegServer   Write the program's registration (HKCR\AppID\checkup) and exit.
  /UnregServer Remove that registration and exit.
  /Embedding, /Automation
               Start as a component server: no window, the program keeps
               running its message loop.

Exit status: 0 success (with --auto: everything that could be checked
passed), 1 a check failed or a device problem was reported, 2 a usage error
or a scenario that could not be loaded.
)";
}
