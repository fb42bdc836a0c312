/*
 * Destroying a device record also drops its device notification registration.
 */
#include "devhub/discovery/device_records.h"

#include "platform/devnotify/dbt.h"

FullLUIDListMember::~FullLUIDListMember() {
    if (hDevNotify) UnregisterDeviceNotification(hDevNotify);
}
