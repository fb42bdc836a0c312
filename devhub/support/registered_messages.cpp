/*
 * Registers eight message names once per process and hands out their numbers. The platform gives
 * the same number to any process registering the same name, and zero when registering fails.
 */
#include "devhub/support/registered_messages.h"

#include "platform/windows/winuser.h"

const RegisteredMessages& GetRegisteredMessages() {
    // A function-local static registers once, whichever thread comes first.
    static const RegisteredMessages messages{
        RegisterWindowMessageW(kMsgNameDeviceArrival),     RegisterWindowMessageW(kMsgNameDeviceRemoval),
        RegisterWindowMessageW(kMsgNameAecChange),         RegisterWindowMessageW(kMsgNameNcChange),
        RegisterWindowMessageW(kMsgNameEnergyChange),      RegisterWindowMessageW(kMsgNameCameraEvent),
        RegisterWindowMessageW(kMsgNameDeviceListUpdated), RegisterWindowMessageW(kMsgNameDirectShowNotify),
    };
    return messages;
}
