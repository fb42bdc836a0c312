// The diagnostic program's entry point.
#include <iostream>

#include "checkup/checkup_runner.h"
#include "checkup/orv_diagnostic_app.h"

namespace {
// The one application object, constructed before start-up.
COrvDiagnosticApp theApp;
}  // namespace

int main(int argc, char** argv) { return RunCheckup(theApp, argc, argv, {std::cin, std::cout, std::cerr}); }
