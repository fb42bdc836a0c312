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

// Writes text to path (created or replaced).
void WriteText(const std::string& path, const std::string& text);
// The whole file, or "<missing>".
std::string ReadText(const std::string& path);
bool Exists(const std::string& path);  // without following a link
