// Receiver of kernel-streaming events raised by a device's event listeners.
#pragma once

#include "platform/types/wintypes.h"

// Called on a listener thread, without any lock of the device map, each time
// the driver signals an enabled event. lContext is the value the device was
// created with (the device map passes the device ID); pEventSet points at the
// event set of the listener that fired (the listener's identity, valid until
// the event is disabled); pData is the caller's data of EnableEvent. Pointers
// travel at pointer size. A receiver may call back into the device map, but
// must not disable the listener it is called from (that would wait for this
// very thread).
struct IKSDevManagerCallback {
    virtual LONG OnKsEvent(LONG_PTR lContext, const GUID* pEventSet, ULONG ulEventId, ULONG ulDataSize,
                           void* pData) = 0;

protected:
    ~IKSDevManagerCallback() = default;
};
