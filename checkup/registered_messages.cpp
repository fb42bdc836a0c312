/*
 * Each message number is registered on the first call and cached in a function-local static, so
 * later calls skip registration.
 */
#include "checkup/registered_messages.h"

#include "platform/windows/winuser.h"

UINT DeviceAddedMessage() {
    static const UINT message = RegisterWindowMessageW(u"WM_DEVICEADDED_{D6B7E12F-6B29-4ce5-BEC7-CE262DDB339B}");
    return message;
}

UINT DeviceRemovedMessage() {
    static const UINT message = RegisterWindowMessageW(u"WM_DEVICEREMOVED_{09D2EBB3-078D-4b52-BE7D-4E29EDC9B472}");
    return message;
}
