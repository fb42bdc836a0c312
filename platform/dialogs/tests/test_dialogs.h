// Two small dialogs for the tests: a main dialog with the kinds of controls
// the program uses, and a child dialog it opens modally. Both log what their
// handlers see.
#pragma once

#include <string>
#include <vector>

#include "platform/dialogs/afxdialogs.h"

namespace test_dialogs {

// Template ids: kMainId is used only by MainTemplate and kChildId only by ChildTemplate.
constexpr int kMainId = 500;
constexpr int kChildId = 600;

constexpr int kLink = 1000;
constexpr int kGroup = 1002;
constexpr int kOpenChild = 1003;
constexpr int kLocked = 1004;
constexpr int kShowBox = 1005;
constexpr int kStatus = 1006;
constexpr int kSlider = 1010;
constexpr int kNote = 1011;
// OnSysCommand clears the low four bits before comparing, so any id from 0x10 through 0x1F counts
// as this command. For example, 0x13 & 0xFFF0 gives 0x10.
constexpr UINT kAboutCommand = 0x10;

// Each control row gives an id, a kind, a text and four numbers for position and size. Only kLink,
// kOpenChild, kLocked and kShowBox get a command mapped in MainDialog's constructor, so kGroup and
// kStatus log nothing.
inline DialogTemplate MainTemplate() {
    return DialogTemplate{kMainId, u"Main Test Dialog", 301, 200, u"MS Shell Dlg", 8, true,
                          {
                              {IDOK, ControlKind::DefPushButton, u"E&xit", 245, 179, 50, 14},
                              {kLink, ControlKind::LinkButton, u"&Support Website", 31, 126, 161, 14},
                              {kGroup, ControlKind::GroupBox, u"Run Tests", 31, 9, 240, 88},
                              {kOpenChild, ControlKind::PushButton, u"Open &Child", 59, 36, 119, 14},
                              {kLocked, ControlKind::PushButton, u"&Locked", 59, 66, 119, 14, true},
                              {kShowBox, ControlKind::PushButton, u"Show &Box", 59, 80, 119, 14},
                              {kStatus, ControlKind::Static, u"", 31, 112, 244, 10, false, true},
                          }};
}

// The slider row has null text. The child's ids are separate from the main dialog's, so a test can
// tell the two dialogs apart by control id.
inline DialogTemplate ChildTemplate() {
    return DialogTemplate{kChildId, u"Child Dialog", 316, 183, u"MS Shell Dlg", 8, true,
                          {
                              {IDOK, ControlKind::DefPushButton, u"OK", 260, 160, 50, 14},
                              {kSlider, ControlKind::Trackbar, nullptr, 20, 20, 144, 15},
                              {kNote, ControlKind::Static, u"Move the slider", 20, 40, 144, 8},
                          }};
}

// Opened by the main dialog; its slider runs from 0 to 10 and starts at 3.
class ChildDialog : public CDialog {
public:
    // Binding kSlider to m_slider lets OnInitDialog set its range. It also lets OnHScroll tell the
    // slider apart from other senders by comparing pointers.
    explicit ChildDialog(CWnd* parent = nullptr) : CDialog(ChildTemplate(), parent) { BindControl(kSlider, m_slider); }

    CSliderCtrl m_slider;
    // Entries are added in the order the handlers run. For example: "init", "hscroll 5 7 slider",
    // "cancel", "destroy".
    std::vector<std::string> log;

protected:
    // The range is set before the position, so the start value 3 falls inside 0..10.
    BOOL OnInitDialog() override {
        m_slider.SetRange(0, 10);
        m_slider.SetPos(3);
        log.push_back("init");
        return TRUE;
    }
    // The code comes before the position. For example, code 5 at position 7 from the bound slider
    // logs "hscroll 5 7 slider".
    void OnHScroll(UINT code, UINT pos, CSliderCtrl* slider) override {
        log.push_back("hscroll " + std::to_string(code) + " " + std::to_string(pos) +
                      (slider == &m_slider ? " slider" : " other"));
    }
    // The entry is logged before the base handler runs, so "cancel" always comes before what the
    // base handler causes.
    void OnCancel() override {
        log.push_back("cancel");
        CDialog::OnCancel();
    }
    void OnDestroy() override { log.push_back("destroy"); }
};

class MainDialog : public CDialog {
public:
    // The child is a member built with this dialog as its parent. Every Open Child command reuses
    // the same object, so the child's log keeps growing across openings.
    MainDialog() : CDialog(MainTemplate()), child(this) {
        BindControl(kLink, link);
        BindControl(kOpenChild, open_child);
        MapCommand(kLink, [this] { log.push_back("link command"); });
        // Logs "child " followed by the value DoModal returned once the child dialog ended.
        MapCommand(kOpenChild, [this] { log.push_back("child " + std::to_string(child.DoModal())); });
        MapCommand(kLocked, [this] { log.push_back("locked command"); });
        // The message box runs from inside the command handler. The entry is logged only after the
        // box returns its result.
        MapCommand(kShowBox, [this] { log.push_back("box " + std::to_string(AfxMessageBox(u"Hello from the box"))); });
    }

    CMFCLinkCtrl link;
    CButton open_child;
    ChildDialog child;
    std::vector<std::string> log;

protected:
    BOOL OnInitDialog() override {
        link.SetURL(u"https://example.com/support");
        // The item carries kAboutCommand, which OnSysCommand picks out before the base handler
        // sees it.
        AppendSystemMenuItem(kAboutCommand, u"&About Main Test Dialog...");
        log.push_back("init");
        return TRUE;
    }
    // Only the About id stops here. Every other system command goes on to the base handler.
    void OnSysCommand(UINT id, LPARAM lParam) override {
        if ((id & 0xFFF0) == kAboutCommand) {
            log.push_back("about");
            return;
        }
        CDialog::OnSysCommand(id, lParam);
    }
    void OnOK() override {
        log.push_back("ok");
        CDialog::OnOK();
    }
    void OnCancel() override {
        log.push_back("cancel");
        CDialog::OnCancel();
    }
    // Unlike the OK and Cancel overrides, this one does not call the base handler.
    void OnDestroy() override { log.push_back("destroy"); }
};

}  // namespace test_dialogs
