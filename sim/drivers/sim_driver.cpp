/*
 * IoControl passes each request through gates in order: disconnection, an injected fault, a stall
 * hold. Then, under request_mutex_, it dispatches to the property-set or event-set handler found
 * by set GUID. The device state cell is shared with any open SimVideoStream.
 */
#include "sim/drivers/sim_driver.h"

#include <utility>

#include "sim/drivers/sim_video_stream.h"

namespace sim {

void SimDriver::AddPropertySet(const GUID& set, std::unique_ptr<PropertySetHandler> handler) {
    // Adding a set for a GUID already present replaces the earlier handler.
    property_sets_[set] = std::move(handler);
}

void SimDriver::AddEventSet(const GUID& set, std::unique_ptr<EventSetHandler> handler) {
    event_sets_[set] = std::move(handler);
}

DWORD SimDriver::OpenVideoStream(const platform::machine::VideoFormat& format,
                                 std::unique_ptr<platform::machine::VideoStream>* stream) {
    if (stream == nullptr) return ERROR_INVALID_PARAMETER;
    // The stream is cleared before any check, so every failure leaves it empty.
    stream->reset();
    if (!video_) return ERROR_NOT_SUPPORTED;
    // shared_from_this needs the driver to be owned by a shared_ptr; the stream holds that
    // pointer.
    return SimVideoStream::Open(shared_from_this(), state_, format, stream);
}

bool SimDriver::ConsumeFault() {
    // With fail_next_request set and requests_before_failure at 2, the next two requests pass and
    // count it down to 0. The third fails and clears the flag.
    return state_->With([](DeviceState& state) {
        if (!state.fail_next_request) return false;
        if (state.requests_before_failure > 0) {
            --state.requests_before_failure;
            return false;
        }
        state.fail_next_request = false;
        return true;
    });
}

void SimDriver::Disconnect() {
    connected_ = false;
    state_->With([](DeviceState&) {});
}

// A hung driver: the request waits until the stall is lifted or the device
// goes, and a request held for the whole limit fails as a timed-out one.
DWORD SimDriver::HoldWhileStalled() {
    const bool stalled = state_->With([](DeviceState& state) {
        // requests_held counts requests inside the hold: it is raised here and lowered after the
        // wait, however the wait ends.
        if (state.requests_stalled) ++state.requests_held;
        return state.requests_stalled;
    });
    if (!stalled) return ERROR_SUCCESS;
    const bool let_go = state_->WaitFor(std::chrono::milliseconds(kRequestStallLimitMs), [this](const DeviceState& state) {
        return !state.requests_stalled || !connected_;
    });
    state_->With([](DeviceState& state) { --state.requests_held; });
    // Disconnection wins over a lifted stall or a timeout.
    if (!connected_) return ERROR_DEVICE_NOT_CONNECTED;
    return let_go ? ERROR_SUCCESS : ERROR_TIMEOUT;
}

DWORD SimDriver::IoControl(DWORD code, const void* input, DWORD input_size, void* output, DWORD output_size,
                           DWORD* returned) {
    *returned = 0;
    if (!connected_) return ERROR_DEVICE_NOT_CONNECTED;
    if (ConsumeFault()) return ERROR_GEN_FAILURE;
    // The fault and stall gates run before request_mutex_ is taken, so several requests can be
    // held at once.
    if (DWORD held = HoldWhileStalled(); held != ERROR_SUCCESS) return held;
    const BYTE* in = static_cast<const BYTE*>(input);
    std::lock_guard lock(request_mutex_);
    // A disable carries only the event-data block and no KSPROPERTY header, so it is dispatched
    // before the header check.
    if (code == IOCTL_KS_DISABLE_EVENT) return DisableEvent(in, input_size);
    if (code != IOCTL_KS_PROPERTY && code != IOCTL_KS_ENABLE_EVENT) return ERROR_INVALID_FUNCTION;
    if (!in || input_size < sizeof(KSPROPERTY)) return ERROR_INVALID_PARAMETER;
    KSPROPERTY header;
    std::memcpy(&header, in, sizeof header);
    // The header is copied out with memcpy so the input buffer's alignment does not matter.
    KsRequest request{header, in, input_size, static_cast<BYTE*>(output), output_size};
    return code == IOCTL_KS_PROPERTY ? Property(request, returned) : EnableEvent(request, returned);
}

DWORD SimDriver::Property(const KsRequest& request, DWORD* returned) {
    auto set = property_sets_.find(request.property.Set);
    if (set == property_sets_.end()) return ERROR_SET_NOT_FOUND;
    // A node request's set support depends on the node: the set answers it.
    const ULONG flags = request.property.Flags;
    // Set support for a registered set succeeds here without calling its handler; only node
    // (topology) queries reach the handler.
    if ((flags & KSPROPERTY_TYPE_SETSUPPORT) && !(flags & KSPROPERTY_TYPE_TOPOLOGY)) return ERROR_SUCCESS;
    return set->second->Handle(request, returned);
}

DWORD SimDriver::EnableEvent(const KsRequest& request, DWORD* returned) {
    auto set = event_sets_.find(request.property.Set);
    if (set == event_sets_.end()) return ERROR_SET_NOT_FOUND;
    // Event set support is likewise answered for any registered event set.
    if (request.property.Flags & KSEVENT_TYPE_SETSUPPORT) return ERROR_SUCCESS;
    return set->second->Enable(request, returned);
}

DWORD SimDriver::DisableEvent(const BYTE* input, DWORD input_size) {
    // Each event set is tried in GUID order, and the first answer other than ERROR_NOT_FOUND is
    // returned.
    for (auto& [set, handler] : event_sets_)
        if (DWORD status = handler->Disable(input, input_size); status != ERROR_NOT_FOUND) return status;
    return ERROR_NOT_FOUND;
}

}  // namespace sim
