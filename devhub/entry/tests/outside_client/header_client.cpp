// Compiled with only the public folder on the include path.
#include "header_client.h"

#include <dlfcn.h>
#include <unistd.h>

#include <devhub.h>

namespace outside_client {

namespace {

// The folder of the running program, with its trailing '/'. Not left to the
// loader's own search: a sanitizer's loader hook hides the program's run path.
std::string ProgramFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return {};
    const std::string program(path, static_cast<size_t>(length));
    return program.substr(0, program.find_last_of('/') + 1);
}

}  // namespace

LoadedFactory LoadFactory(const std::string& file) {
    LoadedFactory loaded;
    loaded.module = dlopen((ProgramFolder() + file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded.module == nullptr) {
        loaded.problem = dlerror();
        return loaded;
    }
    auto create =
        reinterpret_cast<PFN_CreateDeviceManagerFactory>(dlsym(loaded.module, kCreateDeviceManagerFactoryName));
    if (create == nullptr) {
        loaded.problem = dlerror();
        return loaded;
    }
    IOrvDeviceManagerFactory* pFactory = nullptr;
    loaded.result = create(&pFactory);
    loaded.factory = pFactory;
    return loaded;
}

void Unload(const LoadedFactory& loaded) {
    if (loaded.module != nullptr) dlclose(loaded.module);
}

}  // namespace outside_client
