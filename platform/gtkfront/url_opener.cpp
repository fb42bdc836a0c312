/*
 * Opens a URL with GTK's URI launcher and falls back to spawning xdg-open. Each attempt's failure
 * is added to one message, which goes to stderr only when both attempts fail.
 */
#include "platform/gtkfront/url_opener.h"

#include <cstdio>

namespace gtkfront {
namespace {

bool OpenWithGtk(const std::string& url, GtkWindow* parent, std::string* error) {
    GError* failure = nullptr;
    if (gtk_show_uri_on_window(parent, url.c_str(), GDK_CURRENT_TIME, &failure)) {
        return true;
    }
    *error = failure != nullptr ? failure->message : "unknown error";
    g_clear_error(&failure);
    return false;
}

bool OpenWithXdgOpen(const std::string& url, std::string* error) {
    gchar* program = g_find_program_in_path("xdg-open");
    // A missing xdg-open is reported in the same message as a failed launch.
    if (program == nullptr) {
        *error += "; xdg-open not found";
        return false;
    }
    gchar* argv[] = {program, const_cast<gchar*>(url.c_str()), nullptr};
    GError* failure = nullptr;
    // g_spawn_async only starts the program, so success means xdg-open was launched, not that the
    // page opened.
    const bool started = g_spawn_async(nullptr, argv, nullptr, G_SPAWN_DEFAULT, nullptr, nullptr, nullptr, &failure);
    if (!started) {
        *error += std::string("; xdg-open: ") + (failure != nullptr ? failure->message : "failed");
        g_clear_error(&failure);
    }
    g_free(program);
    return started;
}

}  // namespace

void OpenUrlOnDesktop(const std::string& url, GtkWindow* parent) {
    std::string error;
    if (OpenWithGtk(url, parent, &error) || OpenWithXdgOpen(url, &error)) {
        return;
    }
    std::fprintf(stderr, "could not open %s: %s\n", url.c_str(), error.c_str());
}

}  // namespace gtkfront
