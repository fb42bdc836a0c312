// Dialog templates as plain data: what a dialog resource lists (caption,
// size, font, and per control its ID, kind, text, position and initial state).
#pragma once

#include <vector>

// Standard command IDs of the OK and Cancel buttons (and of the close box).
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;

// What a control is; the dialog model and every front end key off this.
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

// One dialog resource. Strings point at literals that outlive the template.
struct DialogTemplate {
    int id;
    const char16_t* caption;
    int cx, cy;                     // dialog units
    const char16_t* font = u"MS Shell Dlg";
    int font_points = 8;
    bool system_menu = true;
    std::vector<ControlTemplate> controls;
};
