/*
 * Keeps every device-notification registration in one process-wide ordered map guarded by a mutex.
 * Add hands out handles from a counter that grows by 0x10, so iterating the map visits
 * registrations in the order they were added. Queries return copies, so callers can send messages
 * without holding the lock. EndDevice and EndAllDevices mark handle registrations ended instead of
 * erasing them, so their handles stay valid for Active and Remove until the window unregisters.
 */
#include "platform/devnotify/notification_registry.h"

NotificationRegistry& NotificationRegistry::Instance() {
    // A function-local static, built on first use with thread-safe initialisation.
    static NotificationRegistry registry;
    return registry;
}

HDEVNOTIFY NotificationRegistry::Add(DeviceRegistration registration) {
    std::lock_guard lock(mutex_);
    ULONG_PTR key = next_;
    // Handles run 0xD0E0000, 0xD0E0010 and so on, and are not reused, so a removed handle stays
    // inactive.
    next_ += 0x10;
    registration.handle = reinterpret_cast<HDEVNOTIFY>(key);
    registrations_[key] = registration;
    return registration.handle;
}

bool NotificationRegistry::Remove(HDEVNOTIFY handle) {
    std::lock_guard lock(mutex_);
    // Returns false for an unknown or already removed handle.
    return registrations_.erase(reinterpret_cast<ULONG_PTR>(handle)) > 0;
}

bool NotificationRegistry::Active(HDEVNOTIFY handle) const {
    std::lock_guard lock(mutex_);
    return registrations_.count(reinterpret_cast<ULONG_PTR>(handle)) > 0;
}

std::vector<DeviceRegistration> NotificationRegistry::ForInterface(const GUID& category) const {
    std::lock_guard lock(mutex_);
    std::vector<DeviceRegistration> found;
    for (const auto& [key, registration] : registrations_) {
        // kAllInterfaceClasses matches every category, and kHandle never matches here.
        bool match = registration.kind == DeviceRegistration::Kind::kAllInterfaceClasses ||
                     (registration.kind == DeviceRegistration::Kind::kInterfaceClass &&
                      registration.category == category);
        if (match) found.push_back(registration);
    }
    return found;
}

std::vector<DeviceRegistration> NotificationRegistry::ForDevice(DWORD devinst) const {
    std::lock_guard lock(mutex_);
    std::vector<DeviceRegistration> found;
    for (const auto& [key, registration] : registrations_)
        if (registration.kind == DeviceRegistration::Kind::kHandle && registration.devinst == devinst &&
            !registration.ended)
            found.push_back(registration);
    return found;
}

void NotificationRegistry::EndDevice(DWORD devinst) {
    std::lock_guard lock(mutex_);
    for (auto& [key, registration] : registrations_)
        if (registration.kind == DeviceRegistration::Kind::kHandle && registration.devinst == devinst)
            registration.ended = true;
}

void NotificationRegistry::EndAllDevices() {
    std::lock_guard lock(mutex_);
    for (auto& [key, registration] : registrations_)
        if (registration.kind == DeviceRegistration::Kind::kHandle) registration.ended = true;
}
