// Compiled with only the public folder on the include path.
#include "header_client.h"

#include <dlfcn.h>

#include <devhub.h>

namespace outside_client {

LoadedFactory LoadFactory(const char* file) {
    LoadedFactory loaded;
    loaded.module = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (loaded.module == nullptr) return loaded;
    auto create =
        reinterpret_cast<PFN_CreateDeviceManagerFactory>(dlsym(loaded.module, kCreateDeviceManagerFactoryName));
    if (create == nullptr) return loaded;
    IOrvDeviceManagerFactory* pFactory = nullptr;
    loaded.result = create(&pFactory);
    loaded.factory = pFactory;
    return loaded;
}

void Unload(const LoadedFactory& loaded) {
    if (loaded.module != nullptr) dlclose(loaded.module);
}

}  // namespace outside_client
