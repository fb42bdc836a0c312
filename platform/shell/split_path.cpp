/*
 * Splits a wide path into drive, folder, file name and extension, each a view into the caller's
 * path, then copies the views into the caller's buffers. The buffers and sizes are checked before
 * the path is read. Every part is then checked to fit before any is copied, so an ERANGE failure
 * never leaves some buffers filled and others empty. Part pairs a view with its destination buffer
 * and that buffer's size in characters, and the small helpers act on one Part at a time.
 */
#include "platform/shell/split_path.h"

#include <cerrno>

#include "platform/types/wstr.h"

namespace {

// text is a view into the caller's path and stays valid only as long as that path does; buffer and
// size come straight from the caller and may both be null and zero.
struct Part {
    wstring16_view text;
    WCHAR* buffer;
    size_t size;
};

// A part with no buffer is never written, so it always fits; otherwise the text needs one more
// element for the terminator, so "C:" needs a size of at least 3.
bool Fits(const Part& part) { return part.buffer == nullptr || part.text.size() < part.size; }

void Copy(const Part& part) {
    if (part.buffer == nullptr) return;
    part.text.copy(part.buffer, part.text.size());
    part.buffer[part.text.size()] = 0;
}

void Clear(const Part& part) {
    // The size check keeps a zero-size buffer from being written even when it is not null.
    if (part.buffer != nullptr && part.size > 0) part.buffer[0] = 0;
}

bool IsSeparator(WCHAR c) { return c == u'\\' || c == u'/'; }

}  // namespace

errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveNumberOfElements, WCHAR* dir,
                      size_t dirNumberOfElements, WCHAR* fname, size_t nameNumberOfElements, WCHAR* ext,
                      size_t extNumberOfElements) {
    Part parts[4] = {{{}, drive, driveNumberOfElements},
                     {{}, dir, dirNumberOfElements},
                     {{}, fname, nameNumberOfElements},
                     {{}, ext, extNumberOfElements}};
    // This runs before the null-path check, so a buffer/size mismatch returns EINVAL without
    // emptying any buffer.
    for (const Part& part : parts)
        if ((part.buffer == nullptr) != (part.size == 0)) return EINVAL;
    if (path == nullptr) {
        for (const Part& part : parts) Clear(part);
        return EINVAL;
    }
    wstring16_view rest(path);
    // Only an ASCII letter followed by a colon counts as a drive, so "1:\x" has no drive and keeps
    // "1:" in the file-name part.
    const bool has_drive = rest.size() >= 2 && rest[1] == u':' &&
                           ((rest[0] >= u'A' && rest[0] <= u'Z') || (rest[0] >= u'a' && rest[0] <= u'z'));
    parts[0].text = has_drive ? rest.substr(0, 2) : wstring16_view();
    rest.remove_prefix(parts[0].text.size());
    // folder_end is one past the last separator. For "C:\a\b.txt", the rest after the drive is
    // "\a\b.txt", the last separator is at index 2, so the folder is "\a\" and "b.txt" remains.
    size_t folder_end = 0;
    for (size_t i = 0; i < rest.size(); ++i)
        if (IsSeparator(rest[i])) folder_end = i + 1;
    parts[1].text = rest.substr(0, folder_end);
    rest.remove_prefix(folder_end);
    // With no dot, substr(0, npos) keeps the whole name and the extension stays empty. "b.txt"
    // gives "b" and ".txt", and ".profile" gives an empty name and the extension ".profile".
    const size_t dot = rest.rfind(u'.');
    parts[2].text = rest.substr(0, dot);
    parts[3].text = dot == wstring16_view::npos ? wstring16_view() : rest.substr(dot);
    for (const Part& part : parts) {
        if (!Fits(part)) {
            for (const Part& each : parts) Clear(each);
            return ERANGE;
        }
    }
    for (const Part& part : parts) Copy(part);
    return 0;
}
