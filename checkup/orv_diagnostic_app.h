// The application object: start-up by the command line's component switches
// or the main dialog, and the program's exit code.
#pragma once

#include "platform/dialogs/afxdialogs.h"

class COrvDiagnosticApp : public CWinApp {
public:
    COrvDiagnosticApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

private:
    BOOL RunMainDialog();
    int m_nExitCode = 0;
    bool m_bComInitialized = false;
};
