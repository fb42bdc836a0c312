// The public camera object through the factory, over a real core on a
// simulated world, on a thread that has joined the component runtime and
// pumps messages as a client thread must.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "devhub/camera/tests/video_manager/camera_world.h"
#include "devhub/entry/device_manager_factory.h"
#include "include/devhub.h"
#include "sim/machine/machine.h"
#include "testing/watchdog.h"

namespace devhub_test {

class CameraObjectTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the scenario and hands out a fresh camera object with a sink
    // registered (unless bRegister is false).
    void Open(const std::string& scenario, bool bRegister = true);
    // The device ID of the scenario's camera of that name.
    LONG Id(const std::string& name);
    static sim::DeviceState State(const std::string& name);
    static void Change(const std::string& name, const std::function<void(sim::DeviceState&)>& change);
    static void Run(const std::string& command);

    CDeviceManagerFactory* factory = nullptr;
    IOrvVideoDevice* camera = nullptr;
    CallbackRecorder sink;
    std::unique_ptr<Watchdog> watchdog;
};

}  // namespace devhub_test
