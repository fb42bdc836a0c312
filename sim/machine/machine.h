// The simulated machine: the current world, which devices are plugged in,
// their drivers, and the live events (plug, unplug, sleep, resume) with the
// reports a real machine makes for them. The platform reaches it through the
// machine seam (it is this build's default machine); tests, the command
// language and the "Simulated devices" window drive it. All operations are
// thread-safe; events are reported without the machine's lock held, on the
// calling thread.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/machine_backend.h"
#include "sim/audio/audio_engine.h"
#include "sim/machine/scenario.h"
#include "sim/machine/sim_system.h"
#include "sim/machine/world.h"

namespace sim {

class SimDriver;

// The world and which of its nodes are present, at one moment. Both are
// shared and never change once published (a plug or unplug publishes a new
// presence table), so taking a view costs the same however large the world is.
struct WorldView {
    std::shared_ptr<const World> world;
    std::shared_ptr<const std::vector<bool>> present;  // by node index (devinst - 1)

    bool Present(DevInst devinst) const {
        return present && devinst > 0 && devinst <= present->size() && (*present)[devinst - 1];
    }
};

class Machine final : public platform::machine::MachineBackend {
public:
    Machine() = default;
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Replaces the world. A name is a file of the scenario folder without
    // ".scenario"; anything with a '/' or that ending is a path. On a
    // malformed file nothing changes and *error says "<file>:<line>: <what is
    // wrong>". Once a world is in use, the change is reported as what it is:
    // every present device of the old world leaves, then every plugged device
    // of the new one arrives; open driver handles fail from then on.
    bool LoadScenario(const std::string& name_or_path, std::string* error);
    void LoadScenario(const Scenario& scenario);

    // The current world and presence; loads the default world on first use.
    WorldView Current();

    // The machine seam.
    void Attach(platform::machine::MachineEvents* events) override;
    platform::machine::MachineView View() override;
    DWORD OpenDevice(std::u16string_view path, std::shared_ptr<platform::machine::DeviceChannel>* channel,
                     DWORD* devinst) override;
    platform::machine::MachineSystem* System() override { return &system_; }
    // The operating-system side with its record of started programs.
    SimSystem& system() { return system_; }
    platform::machine::AudioMachine* Audio() override { return &audio_; }

    // The machine's sound: its clock and the wiring of its devices.
    AudioEngine& audio() { return audio_; }
    // Tells the platform that a control of a node's audio changed (on the
    // calling thread, without the machine's locks).
    void ReportAudioControl(DevInst devinst, platform::machine::AudioControl control);

    // Live events. They fail (false, with the reason in *error) for an
    // unknown name, a device already in the asked state, or one another event
    // is still busy with. While the machine sleeps they only change the state;
    // Resume() reports the difference.
    // Unplug is a removal the applications are asked about first: query-remove,
    // remove-pending, remove-complete; a refused query keeps the device.
    bool Plug(std::string_view name, std::string* error = nullptr);
    bool Unplug(std::string_view name, std::string* error = nullptr);
    // A surprise removal (the cable is pulled): remove-complete only.
    bool Vanish(std::string_view name, std::string* error = nullptr);
    bool Sleep(std::string* error = nullptr);
    bool Resume(std::string* error = nullptr);
    bool asleep();

    // The state of a device (fault switches, in use, effects); null for an
    // unknown name.
    std::shared_ptr<DeviceStateCell> State(std::string_view name);

private:
    // A device an event is being sent for, with the world it belongs to.
    struct Reservation {
        std::shared_ptr<const World> world;
        const SimDevice* device = nullptr;
    };

    void EnsureLoaded();
    void ReplaceWorld(std::shared_ptr<const World> world);
    // Where events go; null while nobody listens.
    platform::machine::MachineEvents* Events();
    void ReportReplacement(const WorldView& before, const WorldView& after);
    Reservation Reserve(std::string_view name, bool plugged_now, std::string* error);
    void Release(std::string_view name);
    void SetPlugged(const SimDevice& device, bool plugged);
    bool Remove(std::string_view name, bool ask, std::string* error);

    std::mutex mutex_;
    std::atomic<platform::machine::MachineEvents*> events_{nullptr};
    std::shared_ptr<const World> world_;
    std::shared_ptr<const std::vector<bool>> present_;       // in step with the devices' "plugged"
    std::map<DevInst, std::shared_ptr<SimDriver>> drivers_;  // of present functions, made on first open
    std::set<std::string, std::less<>> busy_;                // devices an event is being sent for
    bool asleep_ = false;
    bool power_busy_ = false;
    std::map<std::string, bool> plugged_at_sleep_;
    SimSystem system_{*this};
    AudioEngine audio_{*this};  // last: its thread stops before the rest goes
};

// The process's machine.
Machine& machine();

}  // namespace sim
