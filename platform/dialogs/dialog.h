// CDialog: a modal dialog built from a template. Derived classes bind their
// control members with BindControl() in their constructor, override the
// standard handlers, and add commands and (registered) messages to the
// message map with MapCommand()/MapMessage().
//
// Each showing creates a real top-level window of the dialog class with one
// child window per control (its ID as the child ID), so controls start as
// the template defines them every time. All calls are made on the
// user-interface thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/dialogs/cwnd.h"
#include "platform/dialogs/dialog_template.h"
#include "platform/dialogs/slider_ctrl.h"

class CDialog : public CWnd {
public:
    // parent: the window disabled while this dialog is modal; null means the
    // top-most modal dialog at the time of DoModal().
    explicit CDialog(const DialogTemplate& dialog_template, CWnd* parent = nullptr);
    ~CDialog() override;

    // Creates the window and controls, sends WM_INITDIALOG, shows it through
    // the front end and runs a modal loop until EndDialog(). Returns the
    // result given to EndDialog, or -1 when the window could not be made, the
    // dialog is already open, or a WM_QUIT ended the loop (it is posted again
    // so that outer loops end too).
    virtual INT_PTR DoModal();
    // Any handler may end any open dialog, also one below the active one; the
    // dialog's loop returns once the loops above it have returned.
    void EndDialog(int result);
    bool IsModalRunning() const { return m_modal_running; }

    const DialogTemplate& Template() const { return m_template; }
    // The control with this ID while the window exists, else null.
    CWnd* GetDlgItem(int id);
    // Controls in template order (bound member or library-owned CWnd).
    std::vector<CWnd*> Controls();
    ControlKind KindOf(int id) const;

    // What the front end calls when a person acts. Both return false and do
    // nothing when the dialog has no window or is disabled (a modal child or
    // a message box is open); ClickControl also for an unknown or disabled
    // control, as a real window ignores clicks there.
    bool ClickControl(int id);
    bool SystemCommand(UINT command);

    void SetIcon(HICON icon, BOOL big);
    HICON GetIcon(BOOL big) const { return big ? m_icon_big : m_icon_small; }
    // System-menu entries added at run time (ID, text); a new window starts
    // with none.
    void AppendSystemMenuItem(UINT id, const wstring16& text);
    const std::vector<std::pair<UINT, wstring16>>& SystemMenuItems() const { return m_sysmenu; }

    // The window procedure: message map first, then the standard handlers.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // The dialog whose window this is, or null.
    static CDialog* FromHandle(HWND hwnd);
    // Open dialogs from the first shown to the active (top-most) one.
    static std::vector<CDialog*> OpenDialogs();
    static CDialog* ActiveDialog();

protected:
    virtual BOOL OnInitDialog() { return TRUE; }
    virtual void OnOK() { EndDialog(IDOK); }
    virtual void OnCancel() { EndDialog(IDCANCEL); }
    virtual void OnDestroy() {}
    // SC_CLOSE (low four bits ignored) closes the dialog the way its close
    // box does: WM_CLOSE, which becomes the IDCANCEL command.
    virtual void OnSysCommand(UINT nID, LPARAM lParam);
    virtual void OnTimer(UINT_PTR nIDEvent) { (void)nIDEvent; }
    virtual void OnHScroll(UINT nSBCode, UINT nPos, CSliderCtrl* pSlider) { (void)nSBCode, (void)nPos, (void)pSlider; }

    void BindControl(int id, CWnd& control);
    void MapCommand(int id, std::function<void()> handler);
    void MapMessage(UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler);

private:
    static LRESULT StaticWindowProc(HWND, UINT, WPARAM, LPARAM);
    LRESULT StandardHandler(UINT message, WPARAM wParam, LPARAM lParam);
    void OnCommand(WPARAM wParam, LPARAM lParam);
    bool CreateDialogWindow();
    bool CreateControl(const ControlTemplate& control);
    void DestroyDialogWindow();
    CWnd* FindControlByHandle(HWND hwnd);
    CWnd* DisableOwner();
    bool RunModalLoop(WPARAM* quit_code);

    DialogTemplate m_template;
    CWnd* m_pParent;
    std::map<int, CWnd*> m_bound;
    std::vector<std::unique_ptr<CWnd>> m_owned;
    std::map<int, CWnd*> m_controls;  // while the window exists
    std::map<int, std::function<void()>> m_commands;
    std::map<UINT, std::function<LRESULT(WPARAM, LPARAM)>> m_messages;
    std::vector<std::pair<UINT, wstring16>> m_sysmenu;
    HICON m_icon_big = nullptr;
    HICON m_icon_small = nullptr;
    bool m_modal_running = false;
    bool m_end_requested = false;
    bool m_shown = false;
    int m_result = 0;
};
