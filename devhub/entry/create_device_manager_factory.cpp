// The library's one export and the process-wide factory behind it.
#include <mutex>
#include <new>

#include "devhub/entry/device_manager_factory.h"
#include "include/devhub.h"

namespace {

std::mutex g_factoryLock;
CDeviceManagerFactory* g_pFactory = nullptr;

}  // namespace

bool LastFactoryClientLeaves(CDeviceManagerFactory* pFactory) {
    std::lock_guard lock(g_factoryLock);
    if (pFactory->DropClient() > 0) return false;
    if (g_pFactory == pFactory) g_pFactory = nullptr;
    return true;
}

extern "C" __attribute__((visibility("default"))) LONG CreateDeviceManagerFactory(IOrvDeviceManagerFactory** ppFactory) {
    if (ppFactory == nullptr) return -1;
    std::lock_guard lock(g_factoryLock);
    // Every call is a client of its own (two plug-ins of one host, two
    // panels of one program): each gives the factory back with Release.
    if (g_pFactory == nullptr) {
        g_pFactory = new (std::nothrow) CDeviceManagerFactory();
        if (g_pFactory == nullptr) return -1;
    } else {
        g_pFactory->AddClient();
    }
    *ppFactory = g_pFactory;
    return 0;
}
