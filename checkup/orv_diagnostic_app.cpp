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

// The stand-in platform needs no common-control or control-hosting set-up
// and the program declares no class objects of its own, so start-up comes
// down to the component runtime, the application name, the component
// switches and the dialog.
BOOL COrvDiagnosticApp::InitInstance() {
    // The audio test creates the platform's audio objects on this thread.
    m_bComInitialized = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    SetAppName(kAppName);
    const CommandLineParse parse = ParseCheckupCommandLine(Argc(), Argv());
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
    const int nPlatformCode = CWinApp::ExitInstance();
    if (m_bComInitialized) CoUninitialize();
    m_bComInitialized = false;
    return m_nExitCode != 0 ? m_nExitCode : nPlatformCode;
}
