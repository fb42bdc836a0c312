// Turns a dialog text with '&' access keys into GTK's '_' mnemonic form.
#pragma once

#include <string>

#include "platform/types/wstr.h"

namespace gtkfront {

// "&x" becomes "_x", "&&" a plain '&', a trailing '&' is dropped, and a
// literal '_' is doubled so GTK does not take it for a mnemonic. UTF-8 out.
std::string ToGtkMnemonic(wstring16_view text);

}  // namespace gtkfront
