/*
 * Keeps a locked list of enabled event-data blocks, each with its event id and handle. Enable adds
 * one entry per KSEVENT_TYPE_ENABLE request, Disable removes the entry whose block address
 * matches, and Notify signals every handle whose id matches. Entries are matched by the address of
 * the caller's block, not by its contents.
 */
#include "sim/drivers/property_change_events.h"

#include <algorithm>
#include <cstring>

#include "platform/sync/synch.h"

namespace sim {

DWORD PropertyChangeEvents::Enable(const KsRequest& request, DWORD* returned) {
    *returned = 0;
    const ULONG flags = request.property.Flags;
    // Basic support answers a single zero ULONG and enables nothing.
    if (flags & KSEVENT_TYPE_BASICSUPPORT) {
        const ULONG none = 0;
        return WriteReply(request, &none, sizeof(none), returned);
    }
    if (!(flags & KSEVENT_TYPE_ENABLE)) return ERROR_INVALID_PARAMETER;
    if (!request.output || request.output_size < sizeof(KSEVENTDATA)) return ERROR_INSUFFICIENT_BUFFER;
    KSEVENTDATA data;
    std::memcpy(&data, request.output, sizeof(data));
    // Only handle-based notification is accepted; any other notification type, or a null handle,
    // is refused.
    if (data.NotificationType != KSEVENTF_EVENT_HANDLE || data.hEvent == nullptr) return ERROR_INVALID_PARAMETER;
    std::lock_guard lock(mutex_);
    // Enabling the same block twice adds two entries, and each Disable removes only one of them.
    enabled_.push_back({request.output, request.property.Id, data.hEvent});
    return ERROR_SUCCESS;
}

DWORD PropertyChangeEvents::Disable(const BYTE* data, DWORD size) {
    if (!data || size < sizeof(KSEVENTDATA)) return ERROR_NOT_FOUND;
    std::lock_guard lock(mutex_);
    auto found = std::find_if(enabled_.begin(), enabled_.end(), [data](const Enabled& e) { return e.block == data; });
    if (found == enabled_.end()) return ERROR_NOT_FOUND;
    enabled_.erase(found);
    return ERROR_SUCCESS;
}

void PropertyChangeEvents::Notify(ULONG event_id) {
    std::lock_guard lock(mutex_);
    for (const Enabled& enabled : enabled_)
        if (enabled.event_id == event_id) SetEvent(enabled.event);
}

size_t PropertyChangeEvents::EnabledCount() const {
    std::lock_guard lock(mutex_);
    return enabled_.size();
}

}  // namespace sim
