/*
 * Holds the process's one Machine and its world lifecycle: loading a scenario, choosing one lazily
 * on the first device call, and swapping worlds. Public entries take mutex_ and call EnsureLoaded
 * first, so a world exists before it is used. ReplaceWorld resets drivers, the presence table and
 * event state together. The presence table is copy-on-write, so views already handed out keep
 * their snapshot while SetPlugged publishes a new table.
 */
#include "sim/machine/machine.h"

#include <cstdio>
#include <cstdlib>

#include "sim/drivers/driver_catalog.h"
#include "sim/machine/scenario_parser.h"
#include "sim/sim.h"

#ifndef SIM_SCENARIO_DIR
// Used only when the build supplies no scenario folder.
#define SIM_SCENARIO_DIR "sim/scenarios"
#endif

namespace sim {
namespace {

std::string ScenarioPath(const std::string& name_or_path) {
    const std::string ending = ".scenario";
    // For example "webcam" becomes "sim/scenarios/webcam.scenario", while "a/b" and "x.scenario"
    // pass unchanged; a bare ".scenario" is not longer than the ending, so it counts as a name.
    bool is_path = name_or_path.find('/') != std::string::npos ||
                   (name_or_path.size() > ending.size() && name_or_path.ends_with(ending));
    return is_path ? name_or_path : std::string(SIM_SCENARIO_DIR) + "/" + name_or_path + ending;
}

}  // namespace

Machine& machine() {
    // A function-local static: one machine per process, built on first use.
    static Machine instance;
    return instance;
}

bool Machine::LoadScenario(const std::string& name_or_path, std::string* error) {
    Scenario scenario;
    std::string problem;
    // On a read failure the current world stays untouched; error may be null.
    if (!ReadScenarioFile(ScenarioPath(name_or_path), &scenario, &problem)) {
        if (error) *error = problem;
        return false;
    }
    LoadScenario(scenario);
    return true;
}

void Machine::LoadScenario(const Scenario& scenario) {
    WorldView before;
    WorldView after;
    {
        // Built before the lock is taken, so building a large world does not block other callers.
        std::shared_ptr<const World> world = World::Build(scenario);
        std::lock_guard lock(mutex_);
        // before holds a null world on the first load, and ReportReplacement then sends only
        // arrivals.
        before = {world_, present_};
        ReplaceWorld(std::move(world));
        after = {world_, present_};
    }
    // Reported outside the lock from the two immutable views captured inside it.
    ReportReplacement(before, after);
}

// The first device call of the process chooses the world: the scenario the
// environment names, else the default one. A broken scenario leaves the
// machine empty and says why on stderr, as there is nobody else to tell.
void Machine::EnsureLoaded() {
    // Callers hold mutex_; once any world exists this returns at once.
    if (world_) return;
    const char* chosen = std::getenv(kScenarioEnvironmentVariable);
    Scenario scenario;
    std::string error;
    // An unset or empty variable selects "default".
    if (!ReadScenarioFile(ScenarioPath(chosen && *chosen ? chosen : "default"), &scenario, &error)) {
        std::fprintf(stderr, "sim: %s\n", error.c_str());
        // An empty Scenario still builds a world, so world_ is never null afterwards.
        scenario = Scenario{};
    }
    ReplaceWorld(World::Build(scenario));
}

void Machine::ReplaceWorld(std::shared_ptr<const World> world) {
    audio_.WorldReplaced();
    // Drivers are disconnected and dropped, so handles opened on the old world fail and the next
    // OpenDevice makes new drivers.
    for (auto& [devinst, driver] : drivers_) driver->Disconnect();
    drivers_.clear();
    world_ = std::move(world);
    auto present = std::make_shared<std::vector<bool>>();
    present->reserve(world_->nodes().size());
    for (const DeviceNode& node : world_->nodes()) {
        const SimDevice* device = world_->DeviceOf(node);
        // One entry per node in node order, so devinst N sits at index N-1; a node with no device
        // counts as present.
        present->push_back(!device || device->state->Snapshot().plugged);
    }
    present_ = std::move(present);
    // Reservations and the sleep record refer to the old world's devices, so they are cleared with
    // it.
    busy_.clear();
    asleep_ = power_busy_ = false;
    plugged_at_sleep_.clear();
}

WorldView Machine::Current() {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    // Shared pointers let the caller keep using the view after the lock is released.
    return {world_, present_};
}

std::shared_ptr<DeviceStateCell> Machine::State(std::string_view name) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    const SimDevice* device = world_->FindDevice(name);
    return device ? device->state : nullptr;
}

void Machine::Attach(platform::machine::MachineEvents* events) { events_ = events; }

platform::machine::MachineView Machine::View() {
    WorldView current = Current();
    return {current.world->tree(), current.present};
}

DWORD Machine::OpenDevice(std::u16string_view path, std::shared_ptr<platform::machine::DeviceChannel>* channel,
                          DWORD* devinst) {
    std::lock_guard lock(mutex_);
    EnsureLoaded();
    const DeviceNode* node = world_->FindInterface(path, nullptr);
    const SimDevice* device = node ? world_->DeviceOf(*node) : nullptr;
    std::optional<DriverKind> kind = node ? world_->DriverOf(*node) : std::nullopt;
    // An unknown interface, a node with no device or driver kind, and an unplugged node all give
    // ERROR_FILE_NOT_FOUND.
    if (!device || !kind || !(*present_)[node->devinst - 1]) return ERROR_FILE_NOT_FOUND;
    std::shared_ptr<SimDriver>& slot = drivers_[node->devinst];
    // One driver per node, made on first open and shared by later opens until an unplug or world
    // swap drops it.
    if (!slot) slot = MakeDriver(*kind, device->state);
    *channel = slot;
    *devinst = node->devinst;
    return ERROR_SUCCESS;
}

// A machine that is not (yet) the platform's current one has nobody to
// report to; asking for the current machine attaches this one if it is.
platform::machine::MachineEvents* Machine::Events() {
    if (!events_) platform::machine::CurrentMachine();
    return events_;
}

void Machine::ReportAudioControl(DevInst devinst, platform::machine::AudioControl control) {
    // Nothing is sent when no listener is attached.
    if (platform::machine::MachineEvents* events = Events()) events->AudioControlChanged(devinst, control);
}

void Machine::SetPlugged(const SimDevice& device, bool plugged) {
    // Callers hold mutex_.
    device.state->With([plugged](DeviceState& state) {
        state.plugged = plugged;
        // A camera powers up looking straight ahead, unmagnified.
        if (plugged) state.head.Home();
    });
    // Views already handed out keep the table they were given.
    auto present = std::make_shared<std::vector<bool>>(*present_);
    for (DevInst devinst : device.nodes) (*present)[devinst - 1] = plugged;
    present_ = std::move(present);
    // Plugging stops here, because OpenDevice makes drivers lazily.
    if (plugged) return;
    // On unplug the audio engine drops the device, and each open driver of its nodes is
    // disconnected and forgotten.
    audio_.DeviceGone(device.state.get());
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
