// Mapping of library names to shared-object files.
#include "platform/loader/library_path.h"

#include <unistd.h>

#include <mutex>

namespace {

// One lock guards both folder strings. library_search_folder releases it before reading the
// executable's path.
std::mutex g_folder_lock;
// Empty means no override, so the executable's folder is used.
std::string g_folder_override;
std::string g_dll_directory;

// Only the text is lowered, so the ending must be given in lower case. For example, "Probe.DLL"
// against ".dll" matches.
bool ends_with_ignoring_case(const std::string& text, const std::string& ending) {
    if (text.size() < ending.size()) return false;
    for (size_t i = 0; i < ending.size(); ++i) {
        const char c = text[text.size() - ending.size() + i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != ending[i]) return false;
    }
    return true;
}

// "/usr/bin/app" gives "/usr/bin", "/app" keeps one character and gives "/", and "app" with no
// slash gives ".".
std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// A name with a leading '/' or an ".so" ending is used as given. A platform path such as
// "C:\\x.dll" still counts as bare.
bool is_bare_library_name(const std::string& name) {
    return !name.empty() && name.front() != '/' && !ends_with_ignoring_case(name, ".so");
}

// "sub\\Probe.DLL" becomes "sub/Probe", then "sub/libProbe", giving folder + "/sub/libProbe.so".
// The "lib" goes before the last path part only.
std::string library_file_in(const std::string& folder, const std::string& name) {
    std::string stem = name;
    for (char& c : stem)
        if (c == '\\') c = '/';  // Platform-style relative folders.
    if (ends_with_ignoring_case(stem, ".dll")) stem.resize(stem.size() - 4);
    const size_t slash = stem.rfind('/');
    const size_t base = slash == std::string::npos ? 0 : slash + 1;
    stem.insert(base, "lib");
    return folder + "/" + stem + ".so";
}

}  // namespace

std::string executable_path() {
    std::string path(4096, '\0');
    // readlink does not terminate the text. On failure n is -1 and the path is empty, and a path
    // of 4096 bytes or more is cut there.
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    path.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return path;
}

std::string library_search_folder() {
    {
        std::lock_guard<std::mutex> lock(g_folder_lock);
        if (!g_folder_override.empty()) return g_folder_override;
    }
    return folder_of(executable_path());
}

void set_library_search_folder(const char* folder) {
    std::lock_guard<std::mutex> lock(g_folder_lock);
    g_folder_override = folder ? folder : "";
}

std::string dll_directory() {
    std::lock_guard<std::mutex> lock(g_folder_lock);
    return g_dll_directory;
}

void set_dll_directory(const std::string& folder) {
    std::lock_guard<std::mutex> lock(g_folder_lock);
    g_dll_directory = folder;
}

std::string resolve_library_path(const std::string& name) {
    return is_bare_library_name(name) ? library_file_in(library_search_folder(), name) : name;
}

// An empty result tells the caller that there is no second place to look.
std::string resolve_in_dll_directory(const std::string& name) {
    const std::string folder = dll_directory();
    if (folder.empty() || !is_bare_library_name(name)) return {};
    return library_file_in(folder, name);
}
