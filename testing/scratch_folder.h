// A fresh folder under the temporary folder for one test, removed with
// everything in it afterwards.
#pragma once

#include <string>

#include "platform/types/wstr.h"

class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::string& path() const { return m_path; }
    // The path of a name inside the folder.
    std::string File(const std::string& name) const { return m_path + "/" + name; }
    wstring16 WideFile(const std::string& name) const { return to_wide(File(name)); }

private:
    std::string m_path;
};

// Points TMPDIR at a folder for one test; the value it had comes back at
// the end (the test program's own private folder).
class ScopedTempDir {
public:
    ScopedTempDir();
    ~ScopedTempDir();
    ScopedTempDir(const ScopedTempDir&) = delete;
    ScopedTempDir& operator=(const ScopedTempDir&) = delete;

    void Set(const std::string& path) const;

private:
    std::string m_old;
    bool m_hadOld = false;
};

// Writes text to path (created or replaced).
void WriteText(const std::string& path, const std::string& text);
// The whole file, or "<missing>".
std::string ReadText(const std::string& path);
bool Exists(const std::string& path);  // without following a link
