// Text from outside (command lines, scripts, files, device names) on its way
// to a terminal: control characters and bytes that are not UTF-8 could move
// the cursor, recolour the screen or retitle the window, so they are shown
// as \xHH instead.
#pragma once

#include <string>
#include <string_view>

// Copies the text with every control character (C0, DEL, the C1 range
// U+0080..U+009F) and every byte that is not part of a well-formed UTF-8
// sequence written as \xHH (two upper-case hex digits per byte). Printable
// ASCII and well-formed UTF-8 stay as they are.
std::string EscapeUnprintable(std::string_view text);
