// CWinApp: the application object and the program's outer message loop.
#include "platform/dialogs/win_app.h"

#include "platform/com/com_runtime.h"

namespace {
CWinApp* g_app = nullptr;
}

// Every construction makes the new instance the global application, so a later instance replaces
// an earlier one.
CWinApp::CWinApp(const char16_t* app_name) : m_name(app_name != nullptr ? app_name : u"") { g_app = this; }

// The global is cleared only if it still points here. Destroying an instance that was already
// replaced leaves the newer one current.
CWinApp::~CWinApp() {
    if (g_app == this) {
        g_app = nullptr;
    }
}

int CWinApp::Run(int argc, char** argv) {
    m_argc = argc;
    m_argv = argv;
    if (InitInstance()) {
        MSG msg{};
        BOOL got = 0;
        while ((got = GetMessageW(&msg, nullptr, 0, 0)) > 0) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        // GetMessageW returns 0 on WM_QUIT, and that message's wParam is the quit code. A negative
        // return (an error) records -1.
        m_quit_code = got == 0 ? static_cast<int>(msg.wParam) : -1;
    }
    const int exit_code = ExitInstance();
    // The apartment is left only after ExitInstance, so ExitInstance can still use the component
    // runtime.
    if (m_ole_initialized) {
        m_ole_initialized = false;
        CoUninitialize();
    }
    return exit_code;
}

BOOL AfxOleInit() {
    CWinApp* app = AfxGetApp();
    if (app != nullptr && app->m_ole_initialized) return TRUE;
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return FALSE;
    if (app != nullptr) app->m_ole_initialized = true;
    else CoUninitialize();  // nobody would balance it
    return app != nullptr ? TRUE : FALSE;
}

CWinApp* AfxGetApp() { return g_app; }

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    return app != nullptr ? app->Run(argc, argv) : -1;
}
