// The event set of a simulated driver that tells software when one of its
// properties changed: each enabled event-data block names an event handle,
// and the driver signals every handle enabled for the changed property's
// event id.
#pragma once

#include <mutex>
#include <vector>

#include "sim/drivers/property_set_handler.h"

namespace sim {

class PropertyChangeEvents : public EventSetHandler {
public:
    DWORD Enable(const KsRequest& request, DWORD* returned) override;
    DWORD Disable(const BYTE* data, DWORD size) override;

    // Signals every block enabled for event_id. Any thread.
    void Notify(ULONG event_id);
    // Blocks currently enabled (for tests and the devices window).
    size_t EnabledCount() const;

private:
    struct Enabled {
        const BYTE* block;  // the caller's event-data block names the enabling
        ULONG event_id;
        HANDLE event;
    };
    mutable std::mutex mutex_;
    std::vector<Enabled> enabled_;
};

}  // namespace sim
