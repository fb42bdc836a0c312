// The GTK widget of one dialog control: built from its template entry and
// kept in step with the control's text and trackbar state.
#pragma once

#include "platform/gtkfront/gtk_include.h"

#include "platform/dialogs/afxdialogs.h"

namespace gtkfront {

// A new floating widget of the control's kind showing its template text.
// Signals are left to the caller.
GtkWidget* CreateControlWidget(const ControlTemplate& control);

// Shows text (with '&' access keys) on a widget made by CreateControlWidget.
// Kinds without text (icon, trackbar, video host) ignore it.
void SetControlText(GtkWidget* widget, ControlKind kind, wstring16_view text);

// Copies a trackbar's range and position to its GtkScale. The caller blocks
// its own value-changed handler around this so the model is not told back.
void SetScaleFromSlider(GtkWidget* scale, const CSliderCtrl& slider);

}  // namespace gtkfront
