// A simulated device driver: what an open device interface reaches. It
// dispatches kernel-streaming requests to its property-set and event-set
// handlers and fails them all once its device is gone.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "platform/machine/device_channel.h"
#include "platform/types/guid.h"
#include "sim/drivers/property_set_handler.h"
#include "sim/machine/device_state.h"

namespace sim {

class SimDriver final : public platform::machine::DeviceChannel, public std::enable_shared_from_this<SimDriver> {
public:
    explicit SimDriver(std::shared_ptr<DeviceStateCell> state) : state_(std::move(state)) {}

    // Set-up, before the driver is reachable.
    void AddPropertySet(const GUID& set, std::unique_ptr<PropertySetHandler> handler);
    void AddEventSet(const GUID& set, std::unique_ptr<EventSetHandler> handler);
    // The device has a camera: it delivers pictures (SimVideoStream).
    void OfferVideo() { video_ = true; }

    // One DeviceIoControl. Returns ERROR_SUCCESS or the error; *returned is
    // the byte count of the reply (or the size needed). Any thread.
    DWORD IoControl(DWORD code, const void* input, DWORD input_size, void* output, DWORD output_size,
                    DWORD* returned) override;

    // The device was unplugged: every later request fails with
    // ERROR_DEVICE_NOT_CONNECTED. A plugged-in device gets a new driver.
    // Requests held by a stall are let go at once.
    void Disconnect();
    bool Connected() const override { return connected_; }
    DWORD OpenVideoStream(const platform::machine::VideoFormat& format,
                          std::unique_ptr<platform::machine::VideoStream>* stream) override;

    DeviceStateCell& state() { return *state_; }

private:
    DWORD Property(const KsRequest& request, DWORD* returned);
    DWORD EnableEvent(const KsRequest& request, DWORD* returned);
    DWORD DisableEvent(const BYTE* input, DWORD input_size);
    bool ConsumeFault();
    DWORD HoldWhileStalled();

    std::shared_ptr<DeviceStateCell> state_;
    std::atomic<bool> connected_{true};
    bool video_ = false;
    std::mutex request_mutex_;  // one request at a time, like a driver's queue
    std::map<GUID, std::unique_ptr<PropertySetHandler>, GuidLess> property_sets_;
    std::map<GUID, std::unique_ptr<EventSetHandler>, GuidLess> event_sets_;
};

}  // namespace sim
