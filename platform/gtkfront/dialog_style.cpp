#include "platform/gtkfront/dialog_style.h"

namespace gtkfront {
namespace {

// GTK's default theme pads buttons to about 34 pixels, more than the 22 a
// 14-unit button has; without this the controls would overlap.
constexpr const char* kDialogCss = R"css(
.dialog-body { font: 8pt "Tahoma", "DejaVu Sans", sans-serif; }
.dialog-body button { padding: 0 4px; min-height: 0; min-width: 0; }
.dialog-body button.link { padding: 0; }
.dialog-body scale { padding: 0; min-height: 0; }
)css";

}  // namespace

void InstallDialogStyle() {
    static bool installed = false;
    GdkScreen* screen = gdk_screen_get_default();
    if (installed || screen == nullptr) {
        return;
    }
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kDialogCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(screen, GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
    installed = true;
}

void MarkAsDialogWindow(GtkWidget* window) {
    gtk_style_context_add_class(gtk_widget_get_style_context(window), "dialog-window");
}

void MarkAsDialogBody(GtkWidget* body) {
    gtk_style_context_add_class(gtk_widget_get_style_context(body), "dialog-body");
}

}  // namespace gtkfront
