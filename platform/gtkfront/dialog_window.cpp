/*
 * Puts one CDialog on screen as a non-resizable GTK top-level window holding a GtkFixed, with each
 * template control placed at its dialog-unit rectangle converted to pixels. The constructor builds
 * the title bar and widgets, then pulls the model's state through UpdateControl and UpdateDialog;
 * after that the front end calls Update whenever the model changes. Each widget carries its
 * control id as object data, which lets the static signal handlers turn a GTK event into
 * ClickControl, MoveTo or SystemCommand on the model. Video host areas are repainted from
 * per-control pictures, which are polled on every frame-clock tick.
 */
#include "platform/gtkfront/dialog_window.h"

#include <cmath>

#include "platform/dialogs/dialog_units.h"
#include "platform/gdi/window_pictures.h"
#include "platform/gtkfront/control_widget.h"
#include "platform/gtkfront/dialog_style.h"
#include "platform/gtkfront/mnemonic_text.h"

namespace gtkfront {
namespace {

// These are object-data keys: the control id stored on each control widget, and the system command
// stored on each system-menu item.
constexpr const char* kControlIdKey = "dialog-control-id";
constexpr const char* kCommandKey = "system-command";

// Gives 0 for a widget that never had an id set, because missing data reads as a null pointer.
int ControlIdOf(gpointer widget) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(widget), kControlIdKey)); }

bool IsButton(ControlKind kind) { return kind == ControlKind::DefPushButton || kind == ControlKind::PushButton; }

}  // namespace

DialogWindow::DialogWindow(CDialog& dialog, GtkWindow* parent) : m_dialog(dialog) {
    const DialogTemplate& dialog_template = dialog.Template();
    m_window = GTK_WINDOW(gtk_window_new(GTK_WINDOW_TOPLEVEL));
    MarkAsDialogWindow(GTK_WIDGET(m_window));
    gtk_window_set_resizable(m_window, FALSE);
    gtk_window_set_icon_name(m_window, "camera-web");
    // No GTK modality: the model keeps the dialogs below disabled, and a GTK
    // grab would also lock out the "Simulated devices" window.
    if (parent != nullptr) {
        // Transient-for keeps the dialog above its owner, and the window is centred on that owner
        // when there is one.
        gtk_window_set_transient_for(m_window, parent);
        gtk_window_set_position(m_window, GTK_WIN_POS_CENTER_ON_PARENT);
    } else {
        gtk_window_set_position(m_window, GTK_WIN_POS_CENTER);
    }
    g_signal_connect(m_window, "delete-event", G_CALLBACK(OnDeleteEvent), this);
    // The title bar is built before the body; with a system menu it creates m_menu_button, which
    // BuildSystemMenu fills.
    BuildTitleBar();

    GtkWidget* body = gtk_fixed_new();
    MarkAsDialogBody(body);
    // The GtkFixed takes the template's client size converted from dialog units. It is the
    // window's only content, so it sets the window's size.
    gtk_widget_set_size_request(body, DialogUnitsToPixelsX(dialog_template.cx),
                                DialogUnitsToPixelsY(dialog_template.cy));
    // Every widget is created and recorded in m_widgets before any UpdateControl runs.
    for (const ControlTemplate& control : dialog_template.controls) {
        AddControl(GTK_FIXED(body), control);
    }
    gtk_container_add(GTK_CONTAINER(m_window), body);
    gtk_widget_show(body);
    // This second pass runs once the window holds the widgets, so gtk_window_set_default can
    // accept the default button. UpdateControl then applies changes the model made during
    // initialization, such as a trackbar's range and position.
    for (const ControlTemplate& control : dialog_template.controls) {
        if (control.kind == ControlKind::DefPushButton) {
            gtk_window_set_default(m_window, Widget(control.id));
        }
        UpdateControl(control.id);
    }
    // Applies the caption, the enabled state and any system-menu entries added during
    // initialization.
    UpdateDialog();
    gtk_window_present(m_window);
}

DialogWindow::~DialogWindow() {
    // Tick callbacks hold this pointer as user data, so they are removed before the object goes.
    for (const auto& [area, tick] : m_video_ticks) gtk_widget_remove_tick_callback(area, tick);
    // The widgets may outlive this object for the rest of a signal emission.
    for (const auto& [id, widget] : m_widgets) {
        g_signal_handlers_disconnect_by_data(widget, this);
    }
    g_signal_handlers_disconnect_by_data(m_window, this);
    gtk_widget_destroy(GTK_WIDGET(m_window));
}

GtkWidget* DialogWindow::Widget(int id) const {
    const auto it = m_widgets.find(id);
    return it == m_widgets.end() ? nullptr : it->second;
}

void DialogWindow::BuildTitleBar() {
    GtkWidget* bar = gtk_header_bar_new();
    const bool system_menu = m_dialog.Template().system_menu;
    // A dialog frame offers only the close box (and it only with a system menu).
    gtk_header_bar_set_decoration_layout(GTK_HEADER_BAR(bar), ":close");
    // The close box appears only when the template has a system menu.
    gtk_header_bar_set_show_close_button(GTK_HEADER_BAR(bar), system_menu);
    if (system_menu) {
        // GTK has no system menu; its entries live behind a title-bar button.
        m_menu_button = gtk_menu_button_new();
        gtk_widget_set_tooltip_text(m_menu_button, "System menu");
        gtk_header_bar_pack_start(GTK_HEADER_BAR(bar), m_menu_button);
        BuildSystemMenu();
    }
    gtk_window_set_titlebar(m_window, bar);
    gtk_widget_show_all(bar);
}

void DialogWindow::BuildSystemMenu() {
    GtkWidget* menu = gtk_menu_new();
    // Each item keeps its command as object data, so one shared handler serves every entry.
    auto add_item = [&](UINT command, const wstring16& text) {
        GtkWidget* item = gtk_menu_item_new_with_mnemonic(ToGtkMnemonic(text).c_str());
        g_object_set_data(G_OBJECT(item), kCommandKey, GUINT_TO_POINTER(command));
        g_signal_connect(item, "activate", G_CALLBACK(OnSystemMenuItem), this);
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), item);
    };
    // Close always comes first. Model entries follow after a separator, which is added only when
    // there are entries.
    add_item(SC_CLOSE, u"&Close");
    const auto& items = m_dialog.SystemMenuItems();
    if (!items.empty()) {
        gtk_menu_shell_append(GTK_MENU_SHELL(menu), gtk_separator_menu_item_new());
    }
    for (const auto& [command, text] : items) {
        add_item(command, text);
    }
    gtk_widget_show_all(menu);
    gtk_menu_button_set_popup(GTK_MENU_BUTTON(m_menu_button), menu);
    // UpdateDialog compares this count with the model's to decide whether to rebuild the menu.
    m_menu_items_shown = items.size();
}

void DialogWindow::AddControl(GtkFixed* body, const ControlTemplate& control) {
    GtkWidget* widget = CreateControlWidget(control);
    g_object_set_data(G_OBJECT(widget), kControlIdKey, GINT_TO_POINTER(control.id));
    // The template rectangle is in dialog units and is converted to pixels; the test's OK button,
    // for example, sits at 140,90 with size 50x14.
    gtk_widget_set_size_request(widget, DialogUnitsToPixelsX(control.cx), DialogUnitsToPixelsY(control.cy));
    if (control.kind == ControlKind::DefPushButton) {
        // A widget must be allowed to be the default before gtk_window_set_default in the
        // constructor can take it.
        gtk_widget_set_can_default(widget, TRUE);
    }
    ConnectControl(widget, control.kind);
    gtk_fixed_put(body, widget, DialogUnitsToPixelsX(control.x), DialogUnitsToPixelsY(control.y));
    m_widgets[control.id] = widget;
}

// Static text, group boxes and icons get no handlers, because they send nothing to the model.
void DialogWindow::ConnectControl(GtkWidget* widget, ControlKind kind) {
    if (IsButton(kind)) {
        g_signal_connect(widget, "clicked", G_CALLBACK(OnClicked), this);
    } else if (kind == ControlKind::LinkButton) {
        g_signal_connect(widget, "activate-link", G_CALLBACK(OnActivateLink), this);
    } else if (kind == ControlKind::Trackbar) {
        g_signal_connect(widget, "value-changed", G_CALLBACK(OnScaleMoved), this);
    } else if (kind == ControlKind::VideoHost) {
        // Pictures arrive on other threads; the frame clock looks for a new
        // one before each screen update and draws only the newest.
        g_signal_connect(widget, "draw", G_CALLBACK(OnDrawVideo), this);
        // The tick id is kept so the destructor can remove the callback.
        m_video_ticks[widget] = gtk_widget_add_tick_callback(widget, OnVideoTick, this, nullptr);
    }
}

void DialogWindow::Update(int id) {
    if (id == 0) {
        UpdateDialog();
    } else {
        UpdateControl(id);
    }
}

void DialogWindow::UpdateDialog() {
    const wstring16 caption = m_dialog.GetWindowText();
    gtk_window_set_title(m_window, to_utf8(caption).c_str());
    gtk_widget_set_sensitive(GTK_WIDGET(m_window), m_dialog.IsWindowEnabled());
    // Only windows built with a system menu have the button. The menu is rebuilt when the model's
    // entry count differs from the count last built.
    if (m_menu_button != nullptr && m_dialog.SystemMenuItems().size() != m_menu_items_shown) {
        BuildSystemMenu();
    }
}

void DialogWindow::UpdateControl(int id) {
    GtkWidget* widget = Widget(id);
    CWnd* control = m_dialog.GetDlgItem(id);
    // Returns without doing anything for ids the template lacks or the model has no control for.
    if (widget == nullptr || control == nullptr) {
        return;
    }
    const ControlKind kind = m_dialog.KindOf(id);
    // Where the model put the control (it may have moved it since creation).
    RECT area{};
    control->GetWindowRect(&area);
    // The control's screen rectangle is turned into dialog client coordinates, which are the
    // GtkFixed's pixel coordinates.
    m_dialog.ScreenToClient(&area);
    // Only a widget still inside a GtkFixed is moved, and its size request follows the model's
    // width and height.
    if (GtkWidget* body = gtk_widget_get_parent(widget); body != nullptr && GTK_IS_FIXED(body)) {
        gtk_fixed_move(GTK_FIXED(body), widget, area.left, area.top);
        gtk_widget_set_size_request(widget, area.right - area.left, area.bottom - area.top);
    }
    // This runs for every kind; SetControlText ignores the kinds that have no text.
    SetControlText(widget, kind, control->GetWindowText());
    gtk_widget_set_sensitive(widget, control->IsWindowEnabled());
    gtk_widget_set_visible(widget, control->IsWindowVisible());
    // Only trackbar controls are CSliderCtrl. OnScaleMoved is blocked while the state is copied,
    // so a position set by the program does not come back to the model as a move the person made.
    if (const auto* slider = dynamic_cast<const CSliderCtrl*>(control)) {
        g_signal_handlers_block_by_func(widget, reinterpret_cast<gpointer>(OnScaleMoved), this);
        SetScaleFromSlider(widget, *slider);
        g_signal_handlers_unblock_by_func(widget, reinterpret_cast<gpointer>(OnScaleMoved), this);
    }
}

// The handlers below may see this object deleted by the model call (a click
// that ends the dialog); they touch nothing of it afterwards.

void DialogWindow::OnClicked(GtkButton* button, DialogWindow* self) {
    // Forwards only the control id; the model decides what the click means.
    self->m_dialog.ClickControl(ControlIdOf(button));
}

gboolean DialogWindow::OnActivateLink(GtkLinkButton* link, DialogWindow* self) {
    // The model decides what a click does; GTK must not open anything itself.
    self->m_dialog.ClickControl(ControlIdOf(link));
    // TRUE marks the link as handled, so GTK's default handler does not open the URI.
    return TRUE;
}

void DialogWindow::OnScaleMoved(GtkRange* range, DialogWindow* self) {
    auto* slider = dynamic_cast<CSliderCtrl*>(self->m_dialog.GetDlgItem(ControlIdOf(range)));
    if (slider != nullptr) {
        // GTK values are doubles, and rounding to the nearest integer gives the trackbar position;
        // 8.6, for example, becomes 9.
        slider->MoveTo(static_cast<int>(std::lround(gtk_range_get_value(range))));
    }
}

void DialogWindow::OnSystemMenuItem(GtkMenuItem* item, DialogWindow* self) {
    // Reads the command that BuildSystemMenu stored on the item.
    self->m_dialog.SystemCommand(GPOINTER_TO_UINT(g_object_get_data(G_OBJECT(item), kCommandKey)));
}

HWND DialogWindow::ControlWindow(GtkWidget* widget) const {
    CWnd* control = m_dialog.GetDlgItem(ControlIdOf(widget));
    // Null when the widget's id has no control in the model.
    return control != nullptr ? control->GetSafeHwnd() : nullptr;
}

gboolean DialogWindow::OnDrawVideo(GtkWidget* area, cairo_t* cr, DialogWindow* self) {
    const auto picture = platform::gdi::GetWindowPicture(self->ControlWindow(area));
    // The area is painted black first, so it stays black when there is no picture or the picture
    // is empty.
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (!picture || picture->width <= 0 || picture->height <= 0) return TRUE;
    // Records the serial drawn so that OnVideoTick skips redraws until a newer picture exists.
    self->m_video_shown[area] = picture->serial;
    // The picture's pixels are 32-bit xRGB words, cairo's RGB24.
    cairo_surface_t* surface = cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(picture->pixels.data()), CAIRO_FORMAT_RGB24, picture->width, picture->height,
        picture->width * 4);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    // The surface only wraps the picture's pixels, and it is destroyed once they have been
    // painted.
    cairo_surface_destroy(surface);
    return TRUE;
}

gboolean DialogWindow::OnVideoTick(GtkWidget* area, GdkFrameClock*, gpointer data) {
    auto* self = static_cast<DialogWindow*>(data);
    // A host not yet drawn reads as 0 here, through the map's default insertion. Any difference
    // between the count and the serial drawn, including the first picture, queues a redraw.
    const ULONGLONG count = platform::gdi::WindowPictureCount(self->ControlWindow(area));
    if (count != self->m_video_shown[area]) gtk_widget_queue_draw(area);
    // The callback keeps ticking until the destructor removes it.
    return G_SOURCE_CONTINUE;
}

gboolean DialogWindow::OnDeleteEvent(GtkWidget*, GdkEvent*, DialogWindow* self) {
    // The model closes the dialog (or not); GTK must not destroy the window.
    self->m_dialog.SystemCommand(SC_CLOSE);
    // TRUE stops GTK's default handler, which would destroy the window.
    return TRUE;
}

}  // namespace gtkfront
