// The handler of one kernel-streaming property set (or event set) of a
// simulated driver. A driver keeps a table of them keyed by set GUID; adding
// a set to a device means writing a handler and adding it to the driver in
// driver_catalog.cpp.
#pragma once

#include "sim/drivers/ks_request.h"

namespace sim {

class PropertySetHandler {
public:
    virtual ~PropertySetHandler() = default;
    // GET, SET, BASICSUPPORT or DEFAULTVALUES of request.property.Id (with
    // KSPROPERTY_TYPE_TOPOLOGY for node requests, whose KSP_NODE is in
    // request.input). Set support is answered by the driver itself.
    // Returns ERROR_SUCCESS or the error; *returned is the bytes written (or
    // needed, see WriteReply). An unknown property answers ERROR_NOT_FOUND.
    // Requests to one driver never run at the same time.
    virtual DWORD Handle(const KsRequest& request, DWORD* returned) = 0;
};

class EventSetHandler {
public:
    virtual ~EventSetHandler() = default;
    // KSEVENT_TYPE_ENABLE or BASICSUPPORT of request.property.Id; the
    // event-data block is request.output.
    virtual DWORD Enable(const KsRequest& request, DWORD* returned) = 0;
    // IOCTL_KS_DISABLE_EVENT with the event-data block an Enable received.
    // Answers ERROR_NOT_FOUND when the block is not one of this set's.
    virtual DWORD Disable(const BYTE* data, DWORD size) = 0;
};

}  // namespace sim
