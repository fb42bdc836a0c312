// The library's one export and the process-wide factory behind it.
#include <mutex>
#include <new>

#include "devhub/entry/device_manager_factory.h"
#include "include/devhub.h"

namespace {

std::mutex g_factoryLock;
CDeviceManagerFactory* g_pFactory = nullptr;

}  // namespace

void ForgetDeviceManagerFactory(CDeviceManagerFactory* pFactory) {
    std::lock_guard lock(g_factoryLock);
    if (g_pFactory == pFactory) g_pFactory = nullptr;
}

extern "C" __attribute__((visibility("default"))) LONG CreateDeviceManagerFactory(IOrvDeviceManagerFactory** ppFactory) {
    if (ppFactory == nullptr) return -1;
    std::lock_guard lock(g_factoryLock);
    if (g_pFactory == nullptr) {
        g_pFactory = new (std::nothrow) CDeviceManagerFactory();
        if (g_pFactory == nullptr) return -1;
    }
    *ppFactory = g_pFactory;
    return 0;
}
