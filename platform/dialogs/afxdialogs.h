// The dialog class library stand-in: an application object, dialogs built
// from templates that are plain data, controls found by ID, modal loops on
// our message queue, and message boxes. The model works without any window
// system; a front end (headless driver, GTK windows, a test) shows it and
// forwards what a person does through DialogFrontEnd (front_end.h).
//
// All calls are made on the user-interface thread (the one that runs the
// application), except CWnd::PostMessage, which any thread may call.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/types/wintypes.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"

constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// ---------------------------------------------------------------- templates

enum class ControlKind {
    DefPushButton,  // default push button
    PushButton,
    LinkButton,     // push button that opens a URL (MFC's link control)
    GroupBox,
    Static,         // static text
    Icon,           // static showing the program icon
    Trackbar,       // horizontal slider; moving it sends WM_HSCROLL
    VideoHost,      // an area an outside component draws into
};

// One control as the dialog's resource lists it. Positions are dialog units.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char16_t* text;
    int x, y, cx, cy;
    bool initially_disabled = false;
    bool initially_hidden = false;
};

struct DialogTemplate {
    int id;
    const char16_t* caption;
    int cx, cy;                     // dialog units
    const char16_t* font = u"MS Shell Dlg";
    int font_points = 8;
    bool system_menu = true;
    std::vector<ControlTemplate> controls;
};

// -------------------------------------------------------------------- CWnd

// A window as the library sees it: a handle plus the calls made on it.
// State-changing calls tell the front end so a visible window follows.
class CWnd {
public:
    CWnd() = default;
    virtual ~CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    HWND GetSafeHwnd() const { return m_hWnd; }
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetWindowText(const wstring16& text);
    wstring16 GetWindowText() const;
    BOOL ShowWindow(int command);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    UINT_PTR SetTimer(UINT_PTR id, UINT elapse_ms);
    BOOL KillTimer(UINT_PTR id);

    // The dialog that owns this control (null for a dialog itself).
    class CDialog* Owner() const { return m_pOwner; }
    int ControlId() const { return m_nId; }

protected:
    friend class CDialog;
    HWND m_hWnd = nullptr;
    CDialog* m_pOwner = nullptr;
    int m_nId = 0;
};

class CButton : public CWnd {};
class CStatic : public CWnd {};

// Opens its URL with the desktop's opener when clicked.
class CMFCLinkCtrl : public CButton {
public:
    void SetURL(const wstring16& url) { m_url = url; }
    const wstring16& GetURL() const { return m_url; }

private:
    wstring16 m_url;
};

// Horizontal trackbar. The front end moves it with MoveTo(); the dialog then
// receives WM_HSCROLL with the new position.
class CSliderCtrl : public CWnd {
public:
    void SetRange(int minimum, int maximum, BOOL redraw = FALSE);
    int GetRangeMin() const { return m_min; }
    int GetRangeMax() const { return m_max; }
    void SetPos(int position);
    int GetPos() const { return m_pos; }
    void SetTicFreq(int frequency) { m_tic = frequency; }
    void SetPageSize(int size) { m_page = size; }
    // What a person's drag does: set the position and notify the dialog.
    void MoveTo(int position);

private:
    int m_min = 0, m_max = 100, m_pos = 0, m_tic = 1, m_page = 10;
};

// ----------------------------------------------------------------- CDialog

// A dialog built from a template. Derived classes bind their control members
// with BindControl() in their constructor, override the standard handlers,
// and add commands and (registered) messages to the message map with
// MapCommand()/MapMessage().
class CDialog : public CWnd {
public:
    explicit CDialog(const DialogTemplate& dialog_template, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the window and controls, sends WM_INITDIALOG, shows it through
    // the front end and runs a modal loop until EndDialog(). Returns the
    // result given to EndDialog, or -1 when the window could not be made.
    virtual INT_PTR DoModal();
    void EndDialog(int result);
    bool IsModalRunning() const { return m_modal_running; }

    const DialogTemplate& Template() const { return m_template; }
    CWnd* GetDlgItem(int id);
    // Controls in template order (bound member or library-owned plain CWnd).
    std::vector<CWnd*> Controls();
    ControlKind KindOf(int id) const;

    // What the front end calls when a person acts.
    void ClickControl(int id);       // buttons and link buttons
    void SystemCommand(UINT command);  // e.g. the about entry, SC_CLOSE

    void SetIcon(HICON icon, BOOL big);
    // System-menu entries added at run time (ID, text).
    void AppendSystemMenuItem(UINT id, const wstring16& text);
    const std::vector<std::pair<UINT, wstring16>>& SystemMenuItems() const { return m_sysmenu; }

    // The window procedure: message map first, then the standard handlers.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

protected:
    virtual BOOL OnInitDialog();
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual void OnDestroy() {}
    virtual void OnSysCommand(UINT nID, LPARAM lParam);
    virtual void OnTimer(UINT_PTR nIDEvent) { (void)nIDEvent; }
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CSliderCtrl* pSlider) { (void)nSBCode, (void)nPos, (void)pSlider; }

    void BindControl(int id, CWnd& control);
    void MapCommand(int id, std::function<void()> handler);
    void MapMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler);

private:
    static LRESULT StaticWindowProc(HWND, UINT, WPARAM, LPARAM);
    bool CreateDialogWindow();
    void DestroyDialogWindow();

    DialogTemplate m_template;
    CWnd* m_pParent;
    std::map<int, CWnd*> m_bound;
    std::vector<std::unique_ptr<CWnd>> m_owned;
    std::map<int, std::function<void()>> m_commands;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> m_messages;
    std::vector<std::pair<UINT, wstring16>> m_sysmenu;
    bool m_modal_running = false;
    bool m_end_requested = false;
    int m_result = 0;
};

// ------------------------------------------------------------ application

// The application object: one static instance, constructed before start-up.
class CWinApp {
public:
    explicit CWinApp(const char16_t* app_name = nullptr);
    virtual ~CWinApp();

    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance() { return 0; }
    // Runs InitInstance, then (when it returned TRUE) a message loop until
    // WM_QUIT, then ExitInstance. Returns the process exit code.
    int Run(int argc, char** argv);

    const wstring16& AppName() const { return m_name; }
    void SetAppName(const wstring16& name) { m_name = name; }
    void SetRegistryKey(const wstring16& key) { m_registry_key = key; }
    CWnd* m_pMainWnd = nullptr;
    int Argc() const { return m_argc; }
    char** Argv() const { return m_argv; }

private:
    wstring16 m_name;
    wstring16 m_registry_key;
    int m_argc = 0;
    char** m_argv = nullptr;
};

CWinApp* AfxGetApp();

// Modal message box with the application name as caption and OK only. It
// pumps messages while it is open. Returns IDOK.
int AfxMessageBox(const wstring16& text);
