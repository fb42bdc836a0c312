#include "checkup/orv_diagnostic_app.h"

#include "checkup/app_registration.h"
#include "checkup/checkup_strings.h"
#include "checkup/command_line.h"
#include "checkup/orv_diagnostic_dlg.h"
#include "checkup/registered_messages.h"
#include "platform/com/com_runtime.h"

COrvDiagnosticApp::COrvDiagnosticApp() : CWinApp(kAppName) {
    // The message numbers exist before anything can post them.
    DeviceAddedMessage();
    DeviceRemovedMessage();
}

// The component runtime joins the user-interface thread first: the camera
// test's component and its events, and the audio objects of the speakerphone
// test, need it. The common controls and control
// hosting need no set-up on the stand-in platform.
BOOL COrvDiagnosticApp::InitInstance() {
    AfxOleInit();
    SetAppName(kAppName);
    AfxEnableControlContainer();
    const CommandLineParse parse = ParseCheckupCommandLine(Argc(), Argv());
    // The module declares no classes of its own; registering them is still
    // the module's start, and revoking them its end (ExitInstance).
    m_module.RegisterClassObjects(CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE);
    const AppAction action = parse.ok ? parse.options.action : AppAction::ShowDialog;
    switch (action) {
    case AppAction::Server:
        // Stays in the message loop with no window, waiting for its clients.
        return TRUE;
    case AppAction::Unregister:
        m_nExitCode = UnregisterAppId() == ERROR_SUCCESS ? 0 : 1;
        return FALSE;
    case AppAction::Register:
        m_nExitCode = RegisterAppId() == ERROR_SUCCESS ? 0 : 1;
        return FALSE;
    case AppAction::Help:
    case AppAction::ShowDialog:
        break;
    }
    return RunMainDialog();
}

BOOL COrvDiagnosticApp::RunMainDialog() {
    // Nothing of the program is stored under this key.
    SetRegistryKey(kRegistryKeyName);
    COrvDiagnosticDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
    // The dialog has ended: leave instead of running the message loop.
    return FALSE;
}

int COrvDiagnosticApp::ExitInstance() {
    m_module.RevokeClassObjects();
    const int nPlatformCode = CWinApp::ExitInstance();
    return m_nExitCode != 0 ? m_nExitCode : nPlatformCode;
}
