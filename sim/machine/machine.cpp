#include "sim/machine/machine.h"

#include <cstdio>
#include <cstdlib>

#include "platform/devnotify/device_broadcast.h"
#include "sim/drivers/driver_catalog.h"
#include "sim/machine/scenario_parser.h"
#include "sim/machine/world_registry.h"
#include "sim/sim.h"

#ifndef SIM_SCENARIO_DIR
#define SIM_SCENARIO_DIR "sim/scenarios"
#endif

namespace sim {
namespace {

std::string ScenarioPath(const std::string& name_or_path) {
    const std::string ending = ".scenario";
    bool is_path = name_or_path.find('/') != std::string::npos ||
                   (name_or_path.size() > ending.size() && name_or_path.ends_with(ending));
    return is_path ? name_or_path : std::string(SIM_SCENARIO_DIR) + "/" + name_or_path + ending;
}

}  // namespace

Machine& machine() {
    static Machine instance;
    return instance;
}

bool Machine::LoadScenario(const std::string& name_or_path, std::string* error) {
    Scenario scenario;
    std::string problem;
    if (!ReadScenarioFile(ScenarioPath(name_or_path), &scenario, &problem)) {
        if (error) *error = problem;
        return false;
    }
    LoadScenario(scenario);
    return true;
}

void Machine::LoadScenario(const Scenario& scenario) {
    std::shared_ptr<const World> world = World::Build(scenario);
    std::lock_guard lock(mutex_);
    ReplaceWorld(std::move(world));
}

// The first device call of the process chooses the world: the scenario the
// environment names, else the default one. A broken scenario leaves the
// machine empty and says why on stderr, as there is nobody else to tell.
void Machine::EnsureLoaded() {
    if (world_) return;
    const char* chosen = std::getenv(kScenarioEnvironmentVariable);
    Scenario scenario;
    std::string error;
    if (!ReadScenarioFile(ScenarioPath(chosen && *chosen ? chosen : "default"), &scenario, &error)) {
        std::fprintf(stderr, "sim: %s\n", error.c_str());
        scenario = Scenario{};
    }
    ReplaceWorld(World::Build(scenario));
}

void Machine::ReplaceWorld(std::shared_ptr<const World> world) {
    for (auto& [devinst, driver] : drivers_) driver->Disconnect();
    drivers_.clear();
    if (world_) {
        RemoveWorldFromRegistry(*world_);
        devnotify::EndAllDeviceRegistrations();
    }
    world_ = std::move(world);
    auto present = std::make_shared<std::vector<bool>>();
    present->reserve(world_->nodes().size());
    for (const DeviceNode& node : world_->nodes()) {
        const SimDevice* device = world_->DeviceOf(node);
        present->push_back(!device || device->state->Snapshot().plugged);
    }
    present_ = std::move(present);
    WriteWorldToRegistry(*world_);
    busy_.clear();
    asleep_ = power_busy_ = false;
    plugged_at_sleep_.clear();
}

MachineView Machine::View() {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    return {world_, present_};
}

std::shared_ptr<DeviceStateCell> Machine::State(std::string_view name) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    const SimDevice* device = world_->FindDevice(name);
    return device ? device->state : nullptr;
}

DWORD Machine::OpenDriver(std::u16string_view path, std::shared_ptr<SimDriver>* driver, DevInst* devinst) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    const DeviceNode* node = world_->FindInterface(path, nullptr);
    const SimDevice* device = node ? world_->DeviceOf(*node) : nullptr;
    if (!device || !node->driver_kind || !(*present_)[node->devinst - 1]) return ERROR_FILE_NOT_FOUND;
    std::shared_ptr<SimDriver>& slot = drivers_[node->devinst];
    if (!slot) slot = MakeDriver(*node->driver_kind, device->state);
    *driver = slot;
    *devinst = node->devinst;
    return ERROR_SUCCESS;
}

void Machine::SetPlugged(const SimDevice& device, bool plugged) {
    device.state->With([plugged](DeviceState& state) { state.plugged = plugged; });
    // Views already handed out keep the table they were given.
    auto present = std::make_shared<std::vector<bool>>(*present_);
    for (DevInst devinst : device.nodes) (*present)[devinst - 1] = plugged;
    present_ = std::move(present);
    if (plugged) return;
    for (DevInst devinst : device.nodes) {
        auto driver = drivers_.find(devinst);
        if (driver == drivers_.end()) continue;
        driver->second->Disconnect();
        drivers_.erase(driver);
    }
}

bool Machine::asleep() {
    std::lock_guard lock(mutex_);
    return asleep_;
}

}  // namespace sim
