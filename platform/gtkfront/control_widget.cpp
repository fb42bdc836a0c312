/*
 * Builds the GTK widget for each dialog control kind and later pushes the model's text and
 * trackbar state into it. CreateControlWidget picks a constructor by ControlKind and passes every
 * label through ToGtkMnemonic first. SetControlText and SetScaleFromSlider expect a widget made by
 * CreateControlWidget with the same kind, since they cast it to the GTK type that kind was built
 * as.
 */
#include "platform/gtkfront/control_widget.h"

#include "platform/gtkfront/mnemonic_text.h"

namespace gtkfront {
namespace {

GtkWidget* CreateLinkButton(const std::string& label) {
    // The URL lives in the model; the widget only looks like a link, and
    // DialogWindow stops it from opening anything by itself.
    GtkWidget* link = gtk_link_button_new_with_label("", label.c_str());
    // The label already carries '_' mnemonics from ToGtkMnemonic; without use-underline GTK would
    // show the underscore literally.
    gtk_button_set_use_underline(GTK_BUTTON(link), TRUE);
    // A link button normally shows its URI as a tooltip, and with an empty URI there is nothing to
    // show.
    gtk_widget_set_has_tooltip(link, FALSE);
    gtk_widget_set_halign(link, GTK_ALIGN_START);
    return link;
}

GtkWidget* CreateStaticText(const std::string& label) {
    GtkWidget* text = gtk_label_new_with_mnemonic(label.c_str());
    // The text sits at the top-left and wraps inside the size request the caller sets, as dialog
    // static text does.
    gtk_label_set_xalign(GTK_LABEL(text), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(text), 0.0f);
    gtk_label_set_line_wrap(GTK_LABEL(text), TRUE);
    return text;
}

GtkWidget* CreateScale() {
    // The range starts at 0..100 with step 1 until SetScaleFromSlider copies the trackbar's real
    // range. No value text is drawn, and values round to whole numbers because trackbar positions
    // are integers.
    GtkWidget* scale = gtk_scale_new_with_range(GTK_ORIENTATION_HORIZONTAL, 0, 100, 1);
    gtk_scale_set_draw_value(GTK_SCALE(scale), FALSE);
    gtk_range_set_round_digits(GTK_RANGE(scale), 0);
    return scale;
}

// The dialog window draws the pictures drawn into the control's window
// (DialogWindow::OnDrawVideo).
GtkWidget* CreateVideoHost() { return gtk_drawing_area_new(); }

}  // namespace

GtkWidget* CreateControlWidget(const ControlTemplate& control) {
    // A null template text counts as empty, so ToGtkMnemonic always gets a valid view.
    const std::string label = ToGtkMnemonic(control.text ? control.text : u"");
    switch (control.kind) {
    // Both push-button kinds get the same widget; DialogWindow gives the default role to
    // DefPushButton later.
    case ControlKind::DefPushButton:
    case ControlKind::PushButton:
        return gtk_button_new_with_mnemonic(label.c_str());
    case ControlKind::LinkButton:
        return CreateLinkButton(label);
    case ControlKind::GroupBox: {
        GtkWidget* frame = gtk_frame_new(nullptr);
        GtkWidget* caption = gtk_label_new_with_mnemonic(label.c_str());
        // The caption is shown here because the caller shows only the frame itself, not its label
        // widget.
        gtk_widget_show(caption);
        gtk_frame_set_label_widget(GTK_FRAME(frame), caption);
        // The caption sits near the left edge (2% across) and is centred vertically on the frame
        // line.
        gtk_frame_set_label_align(GTK_FRAME(frame), 0.02f, 0.5f);
        return frame;
    }
    case ControlKind::Static:
        return CreateStaticText(label);
    case ControlKind::Icon:
        return gtk_image_new_from_icon_name("camera-web", GTK_ICON_SIZE_DND);
    case ControlKind::Trackbar:
        return CreateScale();
    case ControlKind::VideoHost:
        return CreateVideoHost();
    }
    // This is reached only for a kind value outside the enum, and it still returns a widget, an
    // empty label.
    return gtk_label_new(nullptr);
}

void SetControlText(GtkWidget* widget, ControlKind kind, wstring16_view text) {
    const std::string label = ToGtkMnemonic(text);
    switch (kind) {
    case ControlKind::DefPushButton:
    case ControlKind::PushButton:
    case ControlKind::LinkButton:
        gtk_button_set_label(GTK_BUTTON(widget), label.c_str());
        break;
    case ControlKind::GroupBox:
        // The group box text lives in the frame's label widget that CreateControlWidget made, not
        // in the frame.
        gtk_label_set_text_with_mnemonic(GTK_LABEL(gtk_frame_get_label_widget(GTK_FRAME(widget))), label.c_str());
        break;
    case ControlKind::Static:
        gtk_label_set_text_with_mnemonic(GTK_LABEL(widget), label.c_str());
        break;
    case ControlKind::Icon:
    case ControlKind::Trackbar:
    case ControlKind::VideoHost:
        break;
    }
}

void SetScaleFromSlider(GtkWidget* scale, const CSliderCtrl& slider) {
    // GtkRange refuses an empty range; keep its old one until the model
    // sets a real one.
    if (slider.GetRangeMin() < slider.GetRangeMax()) {
        gtk_range_set_range(GTK_RANGE(scale), slider.GetRangeMin(), slider.GetRangeMax());
    }
    // Line and page sizes are read through trackbar messages. Zero or negative values leave GTK's
    // increments as they were.
    const auto line = static_cast<double>(slider.SendMessage(TBM_GETLINESIZE));
    const auto page = static_cast<double>(slider.SendMessage(TBM_GETPAGESIZE));
    if (line > 0 && page > 0) {
        gtk_range_set_increments(GTK_RANGE(scale), line, page);
    }
    // The position is set after the range so GtkRange clamps it to the new bounds. For example,
    // range 0..10 with position 3 gives 3.
    gtk_range_set_value(GTK_RANGE(scale), slider.GetPos());
}

}  // namespace gtkfront
