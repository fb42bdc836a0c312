// HeadlessFrontEnd: the script runs through a message window, one line per
// posted "kick", so that commands interleave with device messages and timers
// in posting order and a command that opens a dialog returns only when it
// closes.
#include "platform/dialogs/headless_front_end.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/dialogs/dialog_script.h"
#include "platform/dialogs/headless_commands.h"
#include "platform/types/printable.h"

namespace {

constexpr const char16_t* kWindowClassName = u"HeadlessFrontEnd";
constexpr UINT kKickMessage = WM_APP + 1;
constexpr UINT_PTR kWaitTimer = 1;

std::string Trim(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

std::string Lower(std::string text) {
    for (char& c : text) {
        c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return text;
}

bool ParseInt(const std::string& text, int* value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, *value);
    return !text.empty() && ec == std::errc() && ptr == end;
}

// The commands that act on the active dialog; false with the reason in
// *output when they cannot.
using DialogCommand = bool (*)(CDialog&, const std::string&, std::string*);

bool ShowCommand(CDialog& dialog, const std::string&, std::string* output) {
    *output = DescribeDialog(dialog);
    return true;
}

bool SlideCommand(CDialog& dialog, const std::string& args, std::string* output) {
    const auto space = args.find_last_of(" \t");
    int position = 0;
    if (space == std::string::npos || !ParseInt(args.substr(space + 1), &position)) {
        *output = "slide needs a trackbar and a position";
        return false;
    }
    return SlideControl(dialog, Trim(args.substr(0, space)), position, output);
}

bool CloseCommand(CDialog& dialog, const std::string&, std::string* output) {
    return ChooseSystemMenuItem(dialog, std::to_string(SC_CLOSE), output);
}

DialogCommand FindDialogCommand(const std::string& name) {
    static const std::map<std::string, DialogCommand> commands = {
        {"show", ShowCommand},
        {"press", PressControl},
        {"slide", SlideCommand},
        {"sysmenu", ChooseSystemMenuItem},
        {"close", CloseCommand},
    };
    const auto it = commands.find(name);
    return it == commands.end() ? nullptr : it->second;
}

HWND CreateMessageWindow(HeadlessFrontEnd* owner, WNDPROC procedure) {
    WNDCLASSW existing{};
    if (!GetClassInfoW(nullptr, kWindowClassName, &existing)) {
        WNDCLASSW wc{};
        wc.lpfnWndProc = procedure;
        wc.lpszClassName = kWindowClassName;
        RegisterClassW(&wc);
    }
    const HWND hwnd = CreateWindowExW(0, kWindowClassName, u"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
    return hwnd;
}

}  // namespace

HeadlessFrontEnd::HeadlessFrontEnd(std::istream& in, std::ostream& out) : m_out(out) {
    m_hwnd = CreateMessageWindow(this, &HeadlessFrontEnd::WindowProc);
    const HWND hwnd = m_hwnd;
    m_input = std::make_unique<HeadlessInput>(in, [hwnd] { PostMessageW(hwnd, kKickMessage, 0, 0); });
}

HeadlessFrontEnd::~HeadlessFrontEnd() {
    m_input.reset();
    DestroyWindow(m_hwnd);
}

LRESULT HeadlessFrontEnd::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<HeadlessFrontEnd*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self != nullptr && message == kKickMessage) {
        self->OnKick();
        return 0;
    }
    if (self != nullptr && message == WM_TIMER && wParam == kWaitTimer) {
        self->OnWaitOver();
        return 0;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void HeadlessFrontEnd::PostKick() const { PostMessageW(m_hwnd, kKickMessage, 0, 0); }

void HeadlessFrontEnd::OnKick() {
    if (m_waiting) {
        return;  // the end of the wait kicks again
    }
    if (std::optional<HeadlessLine> line = m_input->Next()) {
        // Posted before running the line: if it opens a dialog, the next
        // line runs inside that dialog's loop.
        if (m_input->HasLine() || m_input->Exhausted()) {
            PostKick();
        }
        if (line->too_long) {
            Print("error: line " + std::to_string(line->number) + " is longer than " +
                  std::to_string(kMaxHeadlessLineChars) + " characters; skipped");
        } else {
            Execute(line->text);
        }
    } else if (m_input->Exhausted()) {
        m_input_ended = true;
        CloseNextDialog();
    }
}

void HeadlessFrontEnd::OnWaitOver() {
    KillTimer(m_hwnd, kWaitTimer);
    m_waiting = false;
    PostKick();
}

// One dialog per round, from the top down, each round in the loop of the
// dialog below: test dialogs as their close box would, the main dialog as
// its OK button would. A dialog still open at its second round is ended.
void HeadlessFrontEnd::CloseNextDialog() {
    const std::vector<CDialog*> open = CDialog::OpenDialogs();
    if (open.empty()) {
        return;  // a dialog shown later is closed from DialogShown
    }
    CDialog* top = open.back();
    const bool is_main = open.size() == 1;
    if (top == m_last_closed) {
        top->EndDialog(is_main ? IDOK : IDCANCEL);
    } else if (is_main) {
        top->ClickControl(IDOK);
    } else {
        top->SendMessage(WM_SYSCOMMAND, SC_CLOSE);
    }
    m_last_closed = top;
    PostKick();
}

void HeadlessFrontEnd::Execute(const std::string& raw_line) {
    const std::string line = Trim(raw_line);
    if (line.empty() || line[0] == '#') {
        return;
    }
    const auto space = line.find_first_of(" \t");
    const std::string name = Lower(line.substr(0, space));
    const std::string args = space == std::string::npos ? std::string() : Trim(line.substr(space));
    std::string output;
    const bool ok = Run(name, args, &output);
    Print(ok ? output : "error: " + output);
}

bool HeadlessFrontEnd::Run(const std::string& name, const std::string& args, std::string* output) {
    if (name == "help") {
        *output = HeadlessCommandHelp();
        return true;
    }
    if (name == "wait") {
        return Wait(args, output);
    }
    if (const DialogCommand command = FindDialogCommand(name)) {
        CDialog* active = CDialog::ActiveDialog();
        if (active == nullptr) {
            *output = "no dialog is open";
            return false;
        }
        return command(*active, args, output);
    }
    if (const HeadlessCommandHandler handler = FindHeadlessCommand(name)) {
        return handler(args, output);
    }
    *output = "unknown command \"" + name + "\" (try help)";
    return false;
}

bool HeadlessFrontEnd::Wait(const std::string& args, std::string* error) {
    int milliseconds = 0;
    if (!ParseInt(args, &milliseconds) || milliseconds < 0) {
        *error = "wait needs a number of milliseconds";
        return false;
    }
    if (milliseconds > 0) {
        m_waiting = true;
        SetTimer(m_hwnd, kWaitTimer, static_cast<UINT>(milliseconds), nullptr);
    }
    return true;
}

// Every line is shown escaped: commands echo what was typed or read from
// files, and none of it may steer the terminal.
void HeadlessFrontEnd::Print(const std::string& text) {
    if (text.empty()) {
        return;
    }
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = std::min(text.find('\n', start), text.size());
        m_out << EscapeUnprintable(std::string_view(text).substr(start, end - start)) << '\n';
        start = end + 1;
    }
    m_out.flush();
}

void HeadlessFrontEnd::DialogShown(CDialog& dialog) {
    (void)dialog;
    if (m_input_ended) {
        PostKick();
    }
}

void HeadlessFrontEnd::DialogClosed(CDialog& dialog) { (void)dialog; }

void HeadlessFrontEnd::ControlChanged(CDialog& dialog, int id) { (void)dialog, (void)id; }

void HeadlessFrontEnd::ShowMessageBox(MessageBoxRequest& box) {
    Print(to_utf8(box.text));
    box.Dismiss();
}

void HeadlessFrontEnd::OpenUrl(const wstring16& url) { Print("open " + to_utf8(url)); }
