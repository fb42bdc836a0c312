/*
 * Lists the present device interfaces of the noise-cancellation interface class and reads or
 * writes the switch property on the first one whose handle opens and answers for the property set.
 * InterfacePaths collects the paths through the setup API. OnFirstSupporting opens each path in
 * turn and hands the first supporting handle to a callback. The three public functions are thin
 * callbacks over it. Each call enumerates afresh, and no handle or path is kept between calls.
 */
#include "devhub/audio/noise_cancellation.h"

#include <functional>
#include <string>
#include <vector>

#include "devhub/support/ks_property_handle.h"
#include "platform/setupapi/setupapi.h"

namespace {

// The paths of the present interfaces of the class, in order.
std::vector<std::u16string> InterfacePaths() {
    std::vector<std::u16string> paths;
    HDEVINFO hSet = SetupDiGetClassDevsW(&kNoiseCancellationInterfaceClass, nullptr, nullptr,
                                         DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    // A failed enumeration yields an empty list, so each public function then returns false.
    if (hSet == INVALID_HANDLE_VALUE) return paths;
    for (DWORD dwIndex = 0;; ++dwIndex) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        if (!SetupDiEnumDeviceInterfaces(hSet, nullptr, &kNoiseCancellationInterfaceClass, dwIndex, &data)) break;
        DWORD dwRequired = 0;
        // This first call only asks for the size of the detail record, so its own result is
        // ignored.
        SetupDiGetDeviceInterfaceDetailW(hSet, &data, nullptr, 0, &dwRequired, nullptr);
        if (dwRequired < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
        // One extra zeroed wide character keeps the path terminated even when the reported size
        // leaves no room for one.
        std::vector<BYTE> buffer(dwRequired + sizeof(WCHAR), 0);
        auto* pDetail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
        pDetail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        if (!SetupDiGetDeviceInterfaceDetailW(hSet, &data, pDetail, dwRequired, nullptr, nullptr)) continue;
        // The path starts right after the record's leading cbSize DWORD.
        const auto* pszPath = reinterpret_cast<const WCHAR*>(buffer.data() + sizeof(DWORD));
        paths.emplace_back(pszPath);
    }
    SetupDiDestroyDeviceInfoList(hSet);
    return paths;
}

// Runs fn on the first interface that supports the set; false without one.
bool OnFirstSupporting(const std::function<void(CKsPropertyHandle&)>& fn) {
    for (const std::u16string& path : InterfacePaths()) {
        CKsPropertyHandle handle;
        // An interface that cannot be opened or does not answer for the set is skipped, not
        // treated as an error.
        if (FAILED(handle.Open(nullptr, path.c_str())) || FAILED(handle.QuerySetSupport(&kNoiseCancellationSet)))
            continue;
        fn(handle);
        return true;
    }
    return false;
}

}  // namespace

bool AnyNoiseCancellationInterface() {
    return OnFirstSupporting([](CKsPropertyHandle&) {});
}

bool ReadNoiseCancellation(LONG* plValue) {
    bool bRead = false;
    OnFirstSupporting([&](CKsPropertyHandle& handle) {
        LONG lValue = 0;
        ULONG ulSize = sizeof lValue;
        // A reply of any size other than one LONG counts as a failed read, and *plValue is then
        // left unchanged.
        bRead = SUCCEEDED(handle.Get(&kNoiseCancellationSet, kNoiseCancellationProperty, &ulSize, &lValue)) &&
                ulSize == sizeof lValue;
        if (bRead) *plValue = lValue;
    });
    return bRead;
}

bool WriteNoiseCancellation(LONG lValue) {
    bool bWritten = false;
    OnFirstSupporting([&](CKsPropertyHandle& handle) {
        // Any nonzero request is written as 1; for example, both 5 and -3 become 1.
        const LONG lSwitch = lValue != 0 ? 1 : 0;
        bWritten = SUCCEEDED(handle.Set(&kNoiseCancellationSet, kNoiseCancellationProperty, sizeof lSwitch, &lSwitch));
    });
    return bWritten;
}
