/*
 * Makes a uniquely named folder with mkdtemp under the temporary path, which follows TMPDIR, and
 * removes it with everything in it on destruction, ignoring errors. ScopedTempDir records in its
 * constructor whether TMPDIR was set, so Set may change it and the destructor restores the old
 * value or unsets it. Small helpers write, read and test paths.
 */
#include "testing/scratch_folder.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "files_test_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

ScopedTempDir::ScopedTempDir() {
    const char* pszOld = std::getenv("TMPDIR");
    m_hadOld = pszOld != nullptr;
    if (m_hadOld) m_old = pszOld;
}

ScopedTempDir::~ScopedTempDir() {
    if (m_hadOld) ::setenv("TMPDIR", m_old.c_str(), 1);
    else ::unsetenv("TMPDIR");
}

void ScopedTempDir::Set(const std::string& path) const { ::setenv("TMPDIR", path.c_str(), 1); }

void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened reads as "<missing>" rather than as empty text, so a missing
    // file and an empty one compare differently.
    if (!in) return "<missing>";
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}
