/*
 * Escapes text for a terminal. EscapeUnprintable walks the input one character at a time and
 * passes printable ASCII and well-formed UTF-8 through unchanged. Each C0 control, DEL, C1 control
 * and stray byte is written as \xHH by AppendEscaped. For any byte at or above 0x80,
 * SequenceLength decides how many bytes make up a well-formed character, and IsC1Control then
 * catches the two-byte encodings of U+0080..U+009F. A malformed lead consumes only one byte, so
 * the bytes after it each get their own chance to start a valid character.
 */
#include "platform/types/printable.h"

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

void AppendEscaped(std::string* out, unsigned char byte) {
    *out += "\\x";
    *out += kHexDigits[byte >> 4];
    *out += kHexDigits[byte & 0x0F];
}

bool IsContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length of the well-formed UTF-8 sequence that starts the text, or 0.
// Overlong forms, surrogates and values above U+10FFFF are not well formed.
size_t SequenceLength(std::string_view text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // Rejects a sequence cut short by the end of the text, such as "ok" followed by E2 82, before
    // any byte past the end is read.
    if (text.size() < length) return 0;
    const auto second = static_cast<unsigned char>(text[1]);
    if (second < low || second > high) return 0;
    for (size_t i = 2; i < length; ++i)
        if (!IsContinuation(static_cast<unsigned char>(text[i]))) return 0;
    return length;
}

// U+0080..U+009F, the C1 controls: C2 80 .. C2 9F.
bool IsC1Control(std::string_view sequence) {
    // SequenceLength has already limited the second byte after C2 to 80..BF, so checking only the
    // upper bound 9F is enough.
    return sequence.size() == 2 && static_cast<unsigned char>(sequence[0]) == 0xC2 &&
           static_cast<unsigned char>(sequence[1]) <= 0x9F;
}

}  // namespace

std::string EscapeUnprintable(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        const auto byte = static_cast<unsigned char>(text[0]);
        if (byte < 0x80) {
            // Bytes 00..1F and 7F are escaped; a backslash and every other printable ASCII byte
            // are copied unchanged.
            if (byte < 0x20 || byte == 0x7F) AppendEscaped(&out, byte);
            else out += static_cast<char>(byte);
            text.remove_prefix(1);
            continue;
        }
        const size_t length = SequenceLength(text);
        if (length == 0 || IsC1Control(text.substr(0, length))) {
            // Escapes exactly one byte when the sequence is invalid. With C3 followed by 'A', only
            // C3 becomes \xC3 and the 'A' is handled by the next pass; an escaped C1 control
            // escapes both of its bytes.
            const size_t bytes = length == 0 ? 1 : length;
            for (size_t i = 0; i < bytes; ++i) AppendEscaped(&out, static_cast<unsigned char>(text[i]));
            text.remove_prefix(bytes);
            continue;
        }
        out.append(text.substr(0, length));
        text.remove_prefix(length);
    }
    return out;
}
