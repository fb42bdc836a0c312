// Scripted dialog actions for the headless front end and tests.
#include "platform/dialogs/dialog_script.h"

#include <charconv>
#include <optional>

namespace {

// Accepts only a whole decimal number with an optional leading minus: "12" gives 12, while "12a",
// " 12", "+12" and the empty string give nullopt.
std::optional<long> ParseNumber(const std::string& text) {
    long value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

// Markers are stripped on both sides, so a script may write "E&xit" or "Exit" for a control whose
// text is "E&xit".
bool TextMatches(wstring16_view text, const std::string& wanted) {
    return wstr_iequal(StripMnemonics(text), StripMnemonics(to_wide(wanted)));
}

std::string Quoted(const wstring16& text) { return "\"" + to_utf8(text) + "\""; }

std::string Describe(CWnd& control) {
    return std::to_string(control.ControlId()) + " " + Quoted(control.GetWindowText());
}

// Group boxes are CButton objects but are not pressable.
bool IsButton(ControlKind kind) {
    return kind == ControlKind::DefPushButton || kind == ControlKind::PushButton || kind == ControlKind::LinkButton;
}

// The kind comes from the template, so a position prints only when the object is also a
// CSliderCtrl. Example: "  1001 button "&Start" enabled hidden".
std::string DescribeControl(CDialog& dialog, CWnd& control) {
    const ControlKind kind = dialog.KindOf(control.ControlId());
    std::string line = "  " + std::to_string(control.ControlId()) + " " + ControlKindName(kind) + " " +
                       Quoted(control.GetWindowText()) + (control.IsWindowEnabled() ? " enabled" : " disabled");
    if (!control.IsWindowVisible()) {
        line += " hidden";
    }
    if (auto* slider = dynamic_cast<CSliderCtrl*>(&control)) {
        line += " position " + std::to_string(slider->GetPos());
    }
    return line + "\n";
}

// Finds the control and checks that it can take the action.
CWnd* UsableControl(CDialog& dialog, const std::string& id_or_text, bool (*kind_ok)(ControlKind),
                    const char* kind_name, std::string* error) {
    // Checks run in order (exists, kind, enabled), and the first failure becomes the error;
    // visibility is not checked.
    CWnd* control = FindControl(dialog, id_or_text);
    if (control == nullptr) {
        *error = "no control \"" + id_or_text + "\"";
    } else if (!kind_ok(dialog.KindOf(control->ControlId()))) {
        *error = "control " + Describe(*control) + " is not a " + kind_name;
    } else if (!control->IsWindowEnabled()) {
        *error = "control " + Describe(*control) + " is disabled";
    } else {
        return control;
    }
    return nullptr;
}

}  // namespace

const char* ControlKindName(ControlKind kind) {
    switch (kind) {
    case ControlKind::DefPushButton: return "defbutton";
    case ControlKind::PushButton: return "button";
    case ControlKind::LinkButton: return "link";
    case ControlKind::GroupBox: return "group";
    case ControlKind::Static: return "static";
    case ControlKind::Icon: return "icon";
    case ControlKind::Trackbar: return "trackbar";
    case ControlKind::VideoHost: return "video";
    }
    // Reached only for a value outside the named enumerators.
    return "control";
}

wstring16 StripMnemonics(wstring16_view text) {
    wstring16 plain;
    for (size_t i = 0; i < text.size(); ++i) {
        // A '&' that is the last character stays: "A&" stays "A&", and "&&x" becomes "&x".
        if (text[i] == u'&' && i + 1 < text.size()) {
            ++i;  // "&&" keeps one '&'; "&x" keeps the x
        }
        plain.push_back(text[i]);
    }
    return plain;
}

std::string DescribeDialog(CDialog& dialog) {
    // The caption is read from the window, so text set at run time shows; without a window there
    // are no control lines.
    std::string text = "dialog " + std::to_string(dialog.Template().id) + " " + Quoted(dialog.GetWindowText()) + "\n";
    for (CWnd* control : dialog.Controls()) {
        text += DescribeControl(dialog, *control);
    }
    for (const auto& [id, item] : dialog.SystemMenuItems()) {
        text += "  sysmenu " + std::to_string(id) + " " + Quoted(item) + "\n";
    }
    return text;
}

CWnd* FindControl(CDialog& dialog, const std::string& id_or_text) {
    if (id_or_text.empty()) {
        return nullptr;
    }
    const std::optional<long> id = ParseNumber(id_or_text);
    // Every control is tried by ID before any by text, so a control whose text is "2" does not
    // hide the control with ID 2.
    const std::vector<CWnd*> controls = dialog.Controls();
    for (CWnd* control : controls) {
        if (id && control->ControlId() == *id) {
            return control;
        }
    }
    for (CWnd* control : controls) {
        if (TextMatches(control->GetWindowText(), id_or_text)) {
            return control;
        }
    }
    return nullptr;
}

bool PressControl(CDialog& dialog, const std::string& id_or_text, std::string* error) {
    CWnd* control = UsableControl(dialog, id_or_text, IsButton, "button", error);
    // A usable control can still be refused here when the dialog has no window or is disabled.
    if (control != nullptr && !dialog.ClickControl(control->ControlId())) {
        *error = "dialog " + std::to_string(dialog.Template().id) + " does not take input now";
        return false;
    }
    return control != nullptr;
}

bool SlideControl(CDialog& dialog, const std::string& id_or_text, int position, std::string* error) {
    const auto is_trackbar = [](ControlKind kind) { return kind == ControlKind::Trackbar; };
    auto* slider = dynamic_cast<CSliderCtrl*>(UsableControl(dialog, id_or_text, is_trackbar, "trackbar", error));
    if (slider != nullptr) {
        // The position is passed to MoveTo as given; no range is checked here.
        slider->MoveTo(position);
    }
    return slider != nullptr;
}

bool ChooseSystemMenuItem(CDialog& dialog, const std::string& id_or_text, std::string* error) {
    std::vector<std::pair<UINT, wstring16>> items = dialog.SystemMenuItems();
    // Close comes after the added items, so an added item with the same text or ID is found first.
    items.emplace_back(SC_CLOSE, u"&Close");
    const std::optional<long> id = ParseNumber(id_or_text);
    // One pass checks ID and text per item, so an earlier item whose text matches wins over a
    // later item with that ID.
    for (const auto& [item_id, text] : items) {
        if ((id && static_cast<long>(item_id) == *id) || TextMatches(text, id_or_text)) {
            if (!dialog.SystemCommand(item_id)) {
                *error = "dialog " + std::to_string(dialog.Template().id) + " does not take input now";
                return false;
            }
            return true;
        }
    }
    *error = "no system-menu item \"" + id_or_text + "\"";
    return false;
}
