/*
 * Reads one interface's detail from the platform in two calls: a size query, then a fill into
 * storage owned by the item. It checks the returned path before exposing it. CInterfaceClassWalk
 * opens a present-interface set for one class when it is built, steps through it by index in
 * Next(), and reuses a single InterfaceItem, so treat the item's path as valid only until the next
 * Next(). A member that cannot be read becomes a skip step. End comes only from
 * ERROR_NO_MORE_ITEMS, and too many enumeration failures in a row end the walk as Failed.
 */
#include "devhub/discovery/interface_detail.h"

#include <cstddef>
#include <new>

#include "devhub/discovery/rk_device_info_record.h"

namespace {
// A platform that fails this many members in a row without ever answering
// "no more items" is treated as broken rather than walked forever.
constexpr DWORD kMaxFailuresInARow = 256;
// A larger size from the size query is treated as a failure and is never allocated.
constexpr DWORD kMaxDetailBytes = 64 * 1024;
}  // namespace

DetailResult ReadInterfaceDetail(HDEVINFO hDevInfo, InterfaceItem* pItem) {
    // Cleared first, so a failed read never leaves a pointer into an earlier item's detail.
    pItem->pszDevicePath = nullptr;
    DWORD dwRequired = 0;
    // With a null buffer the size query must fail with ERROR_INSUFFICIENT_BUFFER; success or any
    // other error means there is no detail to read.
    if (SetupDiGetDeviceInterfaceDetailW(hDevInfo, &pItem->interfaceData, nullptr, 0, &dwRequired, nullptr) ||
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return DetailResult::Failed;
    constexpr size_t kPathOffset = offsetof(SP_DEVICE_INTERFACE_DETAIL_DATA_W, DevicePath);
    // A size at or below the path offset leaves no room for even one character of path.
    if (dwRequired <= kPathOffset || dwRequired > kMaxDetailBytes) return DetailResult::Failed;
    try {
        // The extra zeroed WCHAR lies beyond the dwRequired bytes given to the platform. A path
        // the platform leaves unterminated is therefore still followed by a zero inside the
        // vector.
        pItem->detail.assign(dwRequired + sizeof(WCHAR), 0);  // room for a terminator of our own
    } catch (const std::bad_alloc&) {
        return DetailResult::Failed;
    }
    auto* pDetail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(pItem->detail.data());
    // cbSize must hold the fixed struct size, not the buffer size.
    pDetail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    // Reset and sized so the second call also fills the device data for this same interface.
    pItem->devInfoData = SP_DEVINFO_DATA{};
    pItem->devInfoData.cbSize = sizeof(SP_DEVINFO_DATA);
    // Passing dwRequired rather than the vector size keeps the platform's writes off the extra
    // terminator.
    if (!SetupDiGetDeviceInterfaceDetailW(hDevInfo, &pItem->interfaceData, pDetail, dwRequired, nullptr,
                                          &pItem->devInfoData))
        return DetailResult::Failed;
    const auto* pPath = reinterpret_cast<const WCHAR*>(pItem->detail.data() + kPathOffset);
    const size_t maxChars = (pItem->detail.size() - kPathOffset) / sizeof(WCHAR);
    size_t length = 0;
    while (length < maxChars && pPath[length] != u'\0') ++length;
    // An empty path, or one with no zero found within maxChars, is a failure.
    if (length == 0 || length == maxChars) return DetailResult::Failed;
    // kDeviceStringChars includes the terminator, so at most 259 characters fit: a 260-character
    // path gives PathTooLong and a 259-character path gives Ok.
    if (length >= kDeviceStringChars) return DetailResult::PathTooLong;
    pItem->pszDevicePath = pPath;
    return DetailResult::Ok;
}

// If the set cannot be opened, IsOpen() is false and every Next() returns Failed.
CInterfaceClassWalk::CInterfaceClassWalk(const GUID& interfaceClass)
    : m_class(interfaceClass),
      m_hDevInfo(SetupDiGetClassDevsW(&interfaceClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE)) {}

CInterfaceClassWalk::~CInterfaceClassWalk() {
    if (IsOpen()) SetupDiDestroyDeviceInfoList(m_hDevInfo);
}

CInterfaceClassWalk::Step CInterfaceClassWalk::Next() {
    if (!IsOpen()) return Step::Failed;
    m_item.interfaceData = SP_DEVICE_INTERFACE_DATA{};
    m_item.interfaceData.cbSize = sizeof(SP_DEVICE_INTERFACE_DATA);
    // m_dwIndex advances even when the call fails, so an unreadable member is stepped past rather
    // than retried.
    if (!SetupDiEnumDeviceInterfaces(m_hDevInfo, nullptr, &m_class, m_dwIndex++, &m_item.interfaceData)) {
        if (GetLastError() == ERROR_NO_MORE_ITEMS) return Step::End;
        // Failures 1 to 256 in a row give SkipNoInterface; the 257th gives Failed.
        return ++m_dwFailuresInARow > kMaxFailuresInARow ? Step::Failed : Step::SkipNoInterface;
    }
    // Reset so that only consecutive failures count toward the limit.
    m_dwFailuresInARow = 0;
    switch (ReadInterfaceDetail(m_hDevInfo, &m_item)) {
    case DetailResult::Ok:
        return Step::Item;
    case DetailResult::PathTooLong:
        return Step::SkipPathTooLong;
    case DetailResult::Failed:
        // A member with no readable detail is skipped, and the walk goes on.
        break;
    }
    return Step::SkipNoDetail;
}
