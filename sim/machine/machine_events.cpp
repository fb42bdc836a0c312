// The live events of the machine and the notifications they send, in the
// order a real machine sends them.
#include <algorithm>

#include "platform/devnotify/dbt.h"
#include "sim/machine/machine.h"

namespace sim {
namespace {

std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

void Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Children leave before their parents, siblings in the order they came: a
// post-order walk of the device's own nodes.
void AddSubtree(DevInst devinst, const SimDevice& device, const World& world, std::vector<DevInst>* order) {
    for (DevInst child : device.nodes)
        if (world.Node(child)->parent == devinst) AddSubtree(child, device, world, order);
    order->push_back(devinst);
}

std::vector<DevInst> RemovalOrder(const SimDevice& device, const World& world) {
    std::vector<DevInst> order;
    for (DevInst devinst : device.nodes) {
        DevInst parent = world.Node(devinst)->parent;
        if (std::find(device.nodes.begin(), device.nodes.end(), parent) == device.nodes.end())
            AddSubtree(devinst, device, world, &order);
    }
    return order;
}

using platform::machine::InterfaceEvent;
using platform::machine::MachineEvents;

std::vector<InterfaceEvent> InterfacesOf(const DeviceNode& node) {
    std::vector<InterfaceEvent> events;
    for (const DeviceInterface& interface : node.interfaces) events.push_back({interface.category, interface.path});
    return events;
}

void SendArrival(MachineEvents* events, const SimDevice& device, const World& world) {
    if (!events) return;
    for (DevInst devinst : device.nodes) events->Arrived(InterfacesOf(*world.Node(devinst)));
}

void SendRemoveComplete(MachineEvents* events, const SimDevice& device, const World& world) {
    if (!events) return;
    for (DevInst devinst : RemovalOrder(device, world))
        events->RemoveComplete(devinst, InterfacesOf(*world.Node(devinst)));
}

// A device counts as present in a view when its own first node is.
bool PresentIn(const WorldView& view, const SimDevice& device) {
    return !device.nodes.empty() && view.Present(device.nodes.front());
}

}  // namespace

Machine::Reservation Machine::Reserve(std::string_view name, bool plugged_now, std::string* error) {
    EnsureLoaded();
    const SimDevice* device = world_->FindDevice(name);
    if (!device) {
        Fail(error, "no device named " + Quoted(name));
        return {};
    }
    if (busy_.count(name)) {
        Fail(error, Quoted(name) + " is busy with another event");
        return {};
    }
    if (device->state->Snapshot().plugged != plugged_now) {
        Fail(error, Quoted(name) + (plugged_now ? " is not plugged in" : " is already plugged in"));
        return {};
    }
    busy_.insert(std::string(name));
    return {world_, device};
}

void Machine::Release(std::string_view name) {
    std::lock_guard lock(mutex_);
    if (auto found = busy_.find(name); found != busy_.end()) busy_.erase(found);
}

bool Machine::Plug(std::string_view name, std::string* error) {
    Reservation reserved;
    {
        std::lock_guard lock(mutex_);
        reserved = Reserve(name, false, error);
        if (!reserved.device) return false;
        SetPlugged(*reserved.device, true);
        if (asleep_) {
            busy_.erase(busy_.find(name));
            return true;
        }
    }
    SendArrival(Events(), *reserved.device, *reserved.world);
    Release(name);
    return true;
}

bool Machine::Unplug(std::string_view name, std::string* error) { return Remove(name, true, error); }

bool Machine::Vanish(std::string_view name, std::string* error) { return Remove(name, false, error); }

bool Machine::Remove(std::string_view name, bool ask, std::string* error) {
    Reservation reserved;
    {
        std::lock_guard lock(mutex_);
        reserved = Reserve(name, true, error);
        if (!reserved.device) return false;
        if (asleep_) {
            SetPlugged(*reserved.device, false);
            busy_.erase(busy_.find(name));
            return true;
        }
    }
    std::vector<DevInst> order = RemovalOrder(*reserved.device, *reserved.world);
    MachineEvents* events = Events();
    if (ask && events && !events->QueryRemove(order)) {
        Release(name);
        Fail(error, "an application refused the removal of " + Quoted(name));
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        if (world_ == reserved.world) SetPlugged(*reserved.device, false);
    }
    if (ask && events) events->RemovePending(order);
    SendRemoveComplete(events, *reserved.device, *reserved.world);
    Release(name);
    return true;
}

bool Machine::Sleep(std::string* error) {
    {
        std::lock_guard lock(mutex_);
        EnsureLoaded();
        if (asleep_ || power_busy_) {
            Fail(error, "the machine is already asleep");
            return false;
        }
        power_busy_ = true;
    }
    if (MachineEvents* events = Events()) {
        events->Power(PBT_APMQUERYSUSPEND);
        events->Power(PBT_APMSUSPEND);
    }
    std::lock_guard lock(mutex_);
    asleep_ = true;
    power_busy_ = false;
    plugged_at_sleep_.clear();
    for (const SimDevice& device : world_->devices())
        plugged_at_sleep_[device.name] = device.state->Snapshot().plugged;
    return true;
}

// Devices plugged or unplugged while the machine slept are reported after
// the machine is up again, as surprise arrivals and removals.
bool Machine::Resume(std::string* error) {
    Reservation reserved;
    std::vector<std::pair<const SimDevice*, bool>> changed;
    {
        std::lock_guard lock(mutex_);
        EnsureLoaded();
        if (!asleep_ || power_busy_) {
            Fail(error, "the machine is not asleep");
            return false;
        }
        asleep_ = false;
        power_busy_ = true;
        reserved.world = world_;
        for (const SimDevice& device : world_->devices()) {
            bool plugged = device.state->Snapshot().plugged;
            if (plugged_at_sleep_[device.name] != plugged) changed.emplace_back(&device, plugged);
        }
    }
    MachineEvents* events = Events();
    if (events) events->Power(PBT_APMRESUMEAUTOMATIC);
    for (auto [device, plugged] : changed) {
        if (plugged) SendArrival(events, *device, *reserved.world);
        else SendRemoveComplete(events, *device, *reserved.world);
    }
    if (events) events->Power(PBT_APMRESUMESUSPEND);
    std::lock_guard lock(mutex_);
    power_busy_ = false;
    return true;
}

// Swapping worlds under running applications: every device of the old world
// that was present leaves, the old tree's handle registrations end, and every
// plugged device of the new world arrives, as if each had been unplugged and
// another plugged in. The first world is reported too, so that the platform
// writes its device keys at once.
void Machine::ReportReplacement(const WorldView& before, const WorldView& after) {
    MachineEvents* events = Events();
    if (!events) return;
    if (before.world)
        for (const SimDevice& device : before.world->devices())
            if (PresentIn(before, device)) SendRemoveComplete(events, device, *before.world);
    events->TreeReplaced();
    for (const SimDevice& device : after.world->devices())
        if (PresentIn(after, device)) SendArrival(events, device, *after.world);
}

}  // namespace sim
