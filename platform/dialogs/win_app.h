// CWinApp: the application object. One static instance, constructed before
// start-up, gives the application name (the caption of every message box)
// and runs the program: InitInstance, a message loop, ExitInstance.
#pragma once

#include "platform/dialogs/cwnd.h"

class CWinApp {
public:
    explicit CWinApp(const char16_t* app_name = nullptr);
    virtual ~CWinApp();
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Returns FALSE when the program is done (for example after its main
    // dialog ended) and TRUE to run the message loop until WM_QUIT.
    virtual BOOL InitInstance() { return TRUE; }
    // Returns the process exit code; by default the code of the WM_QUIT that
    // ended the loop (0 when there was none).
    virtual int ExitInstance() { return m_quit_code; }
    // Runs InitInstance, then (when it returned TRUE) a message loop until
    // WM_QUIT, then ExitInstance, and returns its code.
    int Run(int argc, char** argv);

    const wstring16& AppName() const { return m_name; }
    void SetAppName(const wstring16& name) { m_name = name; }
    void SetRegistryKey(const wstring16& key) { m_registry_key = key; }
    const wstring16& RegistryKey() const { return m_registry_key; }
    CWnd* m_pMainWnd = nullptr;
    int Argc() const { return m_argc; }
    // Whether AfxOleInit joined this thread to a single-threaded apartment
    // that Run leaves again after ExitInstance.
    bool IsOleInitialized() const { return m_ole_initialized; }
    char** Argv() const { return m_argv; }

private:
    friend BOOL AfxOleInit();
    wstring16 m_name;
    bool m_ole_initialized = false;
    wstring16 m_registry_key;
    int m_argc = 0;
    char** m_argv = nullptr;
    int m_quit_code = 0;
};

// The one application object, or null before it is constructed.
CWinApp* AfxGetApp();
// Runs the application object; a program's main() returns this.
int AfxWinMain(int argc, char** argv);
// Joins the calling (user-interface) thread to a single-threaded apartment
// of the component runtime for the rest of the application's run: Run
// leaves it after ExitInstance. FALSE when the runtime refused; a second
// call changes nothing.
BOOL AfxOleInit();
// Embedded-control hosting needs no set-up here; kept for the start-up order.
inline void AfxEnableControlContainer() {}
