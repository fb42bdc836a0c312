// HeadlessFrontEnd: drives the dialogs from a script of text commands (see
// HeadlessCommandHelp()) and prints what a person would see, for
// `checkup --headless` and for tests. Lines are read on a thread of their
// own and run one at a time on the user-interface thread, inside whichever
// modal loop is running, so a command can open a dialog and the next one acts
// on it. Message boxes are printed and answered OK at once. Everything printed
// shows control characters as \xHH, since much of it echoes the input.
#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "platform/dialogs/front_end.h"
#include "platform/dialogs/headless_input.h"

class HeadlessFrontEnd : public DialogFrontEnd {
public:
    // Construct on the user-interface thread (it creates a message window
    // there) and install with SetDialogFrontEnd(). Reading starts at once;
    // the commands run once that thread pumps messages.
    HeadlessFrontEnd(std::istream& in, std::ostream& out);
    ~HeadlessFrontEnd() override;
    HeadlessFrontEnd(const HeadlessFrontEnd&) = delete;
    HeadlessFrontEnd& operator=(const HeadlessFrontEnd&) = delete;

    // Runs one command line now and prints its output.
    void Execute(const std::string& line);

    void DialogShown(CDialog& dialog) override;
    void DialogClosed(CDialog& dialog) override;
    void ControlChanged(CDialog& dialog, int id) override;
    void ShowMessageBox(MessageBoxRequest& box) override;
    void OpenUrl(const wstring16& url) override;

private:
    static LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void PostKick() const;
    void OnKick();
    void OnWaitOver();
    void CloseNextDialog();
    bool Run(const std::string& name, const std::string& args, std::string* output);
    bool Wait(const std::string& args, std::string* error);
    void Print(const std::string& text);

    std::ostream& m_out;
    HWND m_hwnd = nullptr;
    std::unique_ptr<HeadlessInput> m_input;
    bool m_waiting = false;
    bool m_input_ended = false;
    CDialog* m_last_closed = nullptr;
};
