// How the device explorer tells its client that its device list changed.
#pragma once

#include "platform/types/wintypes.h"

class IDevExplorerCallback {
public:
    // Called on the explorer's thread after the lists lock is released.
    // bResetMap is FALSE after an arrival or removal and TRUE after the
    // machine resumed and every device was numbered anew.
    virtual void OnDeviceListChanged(BOOL bResetMap) = 0;

protected:
    ~IDevExplorerCallback() = default;
};
