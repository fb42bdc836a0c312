// Reads the device path and device data of one interface of an open set, and
// walks all interfaces of a class.
#pragma once

#include <vector>

#include "devhub/discovery/device_interface_ref.h"

// One interface with its own storage for the path and the data records.
struct InterfaceItem {
    SP_DEVICE_INTERFACE_DATA interfaceData{};
    SP_DEVINFO_DATA devInfoData{};
    std::vector<BYTE> detail;  // SP_DEVICE_INTERFACE_DETAIL_DATA_W
    const WCHAR* pszDevicePath = nullptr;

    DeviceInterfaceRef Ref(HDEVINFO hDevInfo) {
        return DeviceInterfaceRef{hDevInfo, &interfaceData, &devInfoData, pszDevicePath};
    }
};

enum class DetailResult {
    Ok,
    Failed,       // the platform gave no detail
    PathTooLong,  // the path does not fit a device record
};

// Fills item.detail, item.devInfoData and item.pszDevicePath for
// item.interfaceData. The path is checked for its terminator and its length.
DetailResult ReadInterfaceDetail(HDEVINFO hDevInfo, InterfaceItem* pItem);

// The interfaces of one class, in the platform's order. A member the platform
// cannot describe is reported and skipped; the walk ends when the platform
// says there are no more items.
class CInterfaceClassWalk {
public:
    enum class Step { Item, SkipNoInterface, SkipNoDetail, SkipPathTooLong, End, Failed };

    explicit CInterfaceClassWalk(const GUID& interfaceClass);
    ~CInterfaceClassWalk();
    CInterfaceClassWalk(const CInterfaceClassWalk&) = delete;
    CInterfaceClassWalk& operator=(const CInterfaceClassWalk&) = delete;

    bool IsOpen() const { return m_hDevInfo != INVALID_HANDLE_VALUE; }
    // Advances to the next member. Failed: the set could not be opened or the
    // platform kept failing without ever ending the walk.
    Step Next();
    InterfaceItem& Item() { return m_item; }
    HDEVINFO Set() const { return m_hDevInfo; }

private:
    GUID m_class;
    HDEVINFO m_hDevInfo;
    DWORD m_dwIndex = 0;
    DWORD m_dwFailuresInARow = 0;
    InterfaceItem m_item;
};
