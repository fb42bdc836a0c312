/*
 * Test helpers for the GTK front end. SetUp skips a test when DISPLAY is unset or empty, and fails
 * it when the front end cannot initialise. Eventually keeps a heap-held callback on the GLib main
 * context and runs it every 10 ms until it returns true; WhenShown builds on it to wait for a
 * dialog's window. The finders search a widget tree, the top-level window list or a menu's
 * children, and return the first match or null.
 */
#include "gtk_test_support.h"

#include <cstdlib>
#include <cstring>

namespace gtkfront::testing {
namespace {

constexpr guint kStepIntervalMs = 10;

gboolean RunStep(gpointer data) {
    auto* step = static_cast<std::function<bool()>*>(data);
    // Returning true ends the repetition: G_SOURCE_REMOVE drops the source, and GLib then calls
    // DeleteStep to free the heap-held function.
    return (*step)() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
}

void DeleteStep(gpointer data) { delete static_cast<std::function<bool()>*>(data); }

struct NameSearch {
    const char* name;
    GtkWidget* found;
};

void SearchByName(GtkWidget* widget, gpointer data) {
    auto* search = static_cast<NameSearch*>(data);
    // Once a match is stored, every later call returns at once, including those for the remaining
    // siblings of a forall, so the first match in depth-first order wins.
    if (search->found != nullptr) {
        return;
    }
    if (std::strcmp(gtk_widget_get_name(widget), search->name) == 0) {
        search->found = widget;
    } else if (GTK_IS_CONTAINER(widget)) {
        // gtk_container_forall also visits internal children, not only the children the
        // application added.
        gtk_container_forall(GTK_CONTAINER(widget), SearchByName, search);
    }
}

}  // namespace

void GtkFrontEndTest::SetUp() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') {
        GTEST_SKIP() << "no X display";
    }
    // A display that is named but cannot be opened is a broken set-up, not
    // a reason to pass quietly.
    ASSERT_TRUE(m_front_end.Init()) << "cannot open display " << display;
}

void Eventually(std::function<bool()> step) {
    // The function is moved to the heap because the timeout outlives this call; DeleteStep is the
    // destroy notify that frees it.
    g_timeout_add_full(G_PRIORITY_DEFAULT, kStepIntervalMs, RunStep, new std::function<bool()>(std::move(step)),
                       DeleteStep);
}

void GtkFrontEndTest::WhenShown(const CDialog& dialog, std::function<void(DialogWindow&)> step) {
    // dialog is captured by reference, so it must outlive the step; until WindowOf finds a window,
    // the step returns false and is polled again.
    Eventually([this, &dialog, step = std::move(step)] {
        DialogWindow* window = m_front_end.WindowOf(dialog);
        if (window != nullptr) {
            step(*window);
        }
        return window != nullptr;
    });
}

GtkWidget* FindWidgetByName(GtkWidget* root, const char* name) {
    NameSearch search{name, nullptr};
    SearchByName(root, &search);
    return search.found;
}

GtkMessageDialog* FindMessageDialog() {
    GList* toplevels = gtk_window_list_toplevels();
    GtkMessageDialog* found = nullptr;
    // The loop stops at the first message dialog that is visible; hidden ones are skipped.
    for (GList* it = toplevels; it != nullptr && found == nullptr; it = it->next) {
        auto* widget = static_cast<GtkWidget*>(it->data);
        if (GTK_IS_MESSAGE_DIALOG(widget) && gtk_widget_get_visible(widget)) {
            found = GTK_MESSAGE_DIALOG(widget);
        }
    }
    // gtk_window_list_toplevels returns a new list whose widgets carry no extra reference, so only
    // the list itself is freed.
    g_list_free(toplevels);
    return found;
}

GtkMenuItem* FindMenuItem(GtkWidget* menu, const char* label) {
    GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
    GtkMenuItem* found = nullptr;
    for (GList* it = items; it != nullptr && found == nullptr; it = it->next) {
        // Children that are not menu items, and items without a label, give null and never match.
        const gchar* text = GTK_IS_MENU_ITEM(it->data) ? gtk_menu_item_get_label(GTK_MENU_ITEM(it->data)) : nullptr;
        if (text != nullptr && std::strcmp(text, label) == 0) {
            found = GTK_MENU_ITEM(it->data);
        }
    }
    // gtk_container_get_children returns a new list; only the list is freed, not the children.
    g_list_free(items);
    return found;
}

}  // namespace gtkfront::testing
