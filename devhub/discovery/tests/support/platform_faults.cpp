/*
 * Defines the device-setup calls in the test executable so they are found before the platform
 * library's; each consults the process-wide PlatformFaults hooks and otherwise forwards to the
 * next definition found through dlsym. Enumeration hooks learn a set's class from a per-thread
 * record written when a set is opened. The detail and property calls, when a hook applies, build
 * their own answers in the two-call pattern: a size query reports RequiredSize and fails with
 * ERROR_INSUFFICIENT_BUFFER, and a call with a large enough buffer fills it.
 */
#include "devhub/discovery/tests/support/platform_faults.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/types/wstr.h"

namespace testing_support {

PlatformFaults& Faults() {
    static PlatformFaults faults;
    return faults;
}

void ResetPlatformFaults() { Faults() = PlatformFaults{}; }

}  // namespace testing_support

using testing_support::Faults;

namespace {
// The platform's calls are C++ functions, so the next definition is looked up
// by its mangled name.
template <class Fn>
Fn Real(const char* name) {
    // The pointer from dlsym is copied bytewise into the function pointer, which needs both to be
    // the same size.
    static_assert(sizeof(Fn) == sizeof(void*));
    // RTLD_NEXT skips this executable's own definition and finds the one after it in load order.
    void* symbol = dlsym(RTLD_NEXT, name);
    if (!symbol) std::abort();  // the platform library changed its calls
    Fn fn;
    std::memcpy(&fn, &symbol, sizeof(fn));
    return fn;
}

// What the platform calls a set's class; remembered so that enumeration hooks
// know which class a set was opened for.
thread_local GUID t_lastClass{};

struct RealDetail {
    std::vector<BYTE> buffer;
    SP_DEVINFO_DATA devInfo{};
    std::u16string path;
};

bool ReadRealDetail(HDEVINFO set, SP_DEVICE_INTERFACE_DATA* iface, RealDetail* out) {
    static auto real = Real<decltype(&SetupDiGetDeviceInterfaceDetailW)>(
        "_Z32SetupDiGetDeviceInterfaceDetailWPvP24SP_DEVICE_INTERFACE_DATAP33SP_DEVICE_INTERFACE_DETAIL_DATA_WjPjP15SP_DEVINFO_DATA");
    DWORD required = 0;
    // The bufferless call must fail with ERROR_INSUFFICIENT_BUFFER and report a size; any other
    // outcome makes the caller fall back to the platform.
    if (real(set, iface, nullptr, 0, &required, nullptr) || GetLastError() != ERROR_INSUFFICIENT_BUFFER) return false;
    out->buffer.assign(required, 0);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(out->buffer.data());
    // cbSize is the struct's fixed size, not the buffer length.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    out->devInfo.cbSize = sizeof(SP_DEVINFO_DATA);
    if (!real(set, iface, detail, required, nullptr, &out->devInfo)) return false;
    // Stored lower case, the form failDetail and padPath receive and the form every hooked answer
    // reports.
    out->path = wstr_lower(detail->DevicePath);
    return true;
}
}  // namespace

HDEVINFO SetupDiGetClassDevsW(const GUID* ClassGuid, LPCWSTR Enumerator, HWND hwndParent, DWORD Flags) {
    static auto real = Real<decltype(&SetupDiGetClassDevsW)>("_Z20SetupDiGetClassDevsWPK4GUIDPKDsP6HWND__j");
    if (ClassGuid && Faults().failClassDevs && Faults().failClassDevs(*ClassGuid)) {
        SetLastError(ERROR_GEN_FAILURE);
        return INVALID_HANDLE_VALUE;
    }
    // Recorded only for sets actually opened; a null class leaves the previous value in place.
    if (ClassGuid) t_lastClass = *ClassGuid;
    return real(ClassGuid, Enumerator, hwndParent, Flags);
}

BOOL SetupDiEnumDeviceInfo(HDEVINFO DeviceInfoSet, DWORD MemberIndex, SP_DEVINFO_DATA* DeviceInfoData) {
    static auto real = Real<decltype(&SetupDiEnumDeviceInfo)>("_Z21SetupDiEnumDeviceInfoPvjP15SP_DEVINFO_DATA");
    // The class passed is the one last opened on this thread, not one read from DeviceInfoSet.
    if (Faults().failEnumDeviceInfo && Faults().failEnumDeviceInfo(t_lastClass, MemberIndex)) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    return real(DeviceInfoSet, MemberIndex, DeviceInfoData);
}

BOOL SetupDiEnumDeviceInterfaces(HDEVINFO DeviceInfoSet, SP_DEVINFO_DATA* DeviceInfoData,
                                 const GUID* InterfaceClassGuid, DWORD MemberIndex,
                                 SP_DEVICE_INTERFACE_DATA* DeviceInterfaceData) {
    static auto real = Real<decltype(&SetupDiEnumDeviceInterfaces)>(
        "_Z27SetupDiEnumDeviceInterfacesPvP15SP_DEVINFO_DATAPK4GUIDjP24SP_DEVICE_INTERFACE_DATA");
    // This hook gets the caller's interface class rather than the recorded one, and a null GUID
    // never fails.
    if (InterfaceClassGuid && Faults().failEnumInterface && Faults().failEnumInterface(*InterfaceClassGuid, MemberIndex)) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    return real(DeviceInfoSet, DeviceInfoData, InterfaceClassGuid, MemberIndex, DeviceInterfaceData);
}

BOOL SetupDiGetDeviceInterfaceDetailW(HDEVINFO DeviceInfoSet, SP_DEVICE_INTERFACE_DATA* DeviceInterfaceData,
                                      SP_DEVICE_INTERFACE_DETAIL_DATA_W* DeviceInterfaceDetailData,
                                      DWORD DeviceInterfaceDetailDataSize, DWORD* RequiredSize,
                                      SP_DEVINFO_DATA* DeviceInfoData) {
    static auto real = Real<decltype(&SetupDiGetDeviceInterfaceDetailW)>(
        "_Z32SetupDiGetDeviceInterfaceDetailWPvP24SP_DEVICE_INTERFACE_DATAP33SP_DEVICE_INTERFACE_DETAIL_DATA_WjPjP15SP_DEVINFO_DATA");
    const auto& faults = Faults();
    if (!faults.failDetail && !faults.padPath)
        return real(DeviceInfoSet, DeviceInterfaceData, DeviceInterfaceDetailData, DeviceInterfaceDetailDataSize,
                    RequiredSize, DeviceInfoData);
    RealDetail detail;
    // When the real detail cannot be read, the untouched call runs so the caller sees the
    // platform's own error.
    if (!ReadRealDetail(DeviceInfoSet, DeviceInterfaceData, &detail))
        return real(DeviceInfoSet, DeviceInterfaceData, DeviceInterfaceDetailData, DeviceInterfaceDetailDataSize,
                    RequiredSize, DeviceInfoData);
    // Only a call with a buffer fails, so the size query still reports RequiredSize and the
    // failure lands on the second call.
    if (faults.failDetail && faults.failDetail(detail.path) && DeviceInterfaceDetailData) {
        SetLastError(ERROR_GEN_FAILURE);
        return FALSE;
    }
    std::u16string path = detail.path;
    // E.g. a 40-character path with padPath answering 300 gains 260 'x' characters; an answer no
    // longer than the path changes nothing.
    if (const size_t padded = faults.padPath ? faults.padPath(detail.path) : 0; padded > path.size())
        path.append(padded - path.size(), u'x');
    // The DWORD cbSize in front plus the characters and terminator: 300 characters give 4 + 301 *
    // 2 = 606 bytes.
    const DWORD required = static_cast<DWORD>(sizeof(DWORD) + (path.size() + 1) * sizeof(WCHAR));
    if (RequiredSize) *RequiredSize = required;
    if (!DeviceInterfaceDetailData || DeviceInterfaceDetailDataSize < required) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(DeviceInterfaceDetailData->DevicePath, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    if (DeviceInfoData) *DeviceInfoData = detail.devInfo;
    return TRUE;
}

BOOL SetupDiGetDeviceRegistryPropertyW(HDEVINFO DeviceInfoSet, SP_DEVINFO_DATA* DeviceInfoData, DWORD Property,
                                       DWORD* PropertyRegDataType, BYTE* PropertyBuffer, DWORD PropertyBufferSize,
                                       DWORD* RequiredSize) {
    static auto real = Real<decltype(&SetupDiGetDeviceRegistryPropertyW)>(
        "_Z33SetupDiGetDeviceRegistryPropertyWPvP15SP_DEVINFO_DATAjPjPhjS2_");
    // Without device data the hooks are asked about DEVINST 0.
    const DEVINST dnDevInst = DeviceInfoData ? DeviceInfoData->DevInst : 0;
    const auto& faults = Faults();
    if (faults.failProperty && faults.failProperty(dnDevInst, Property)) {
        SetLastError(ERROR_INVALID_DATA);
        return FALSE;
    }
    if (faults.overrideProperty) {
        if (const auto value = faults.overrideProperty(dnDevInst, Property)) {
            // The stored terminators are counted, so the copied value ends as the override wrote
            // it.
            const DWORD size = static_cast<DWORD>(value->value.size() * sizeof(WCHAR));
            if (PropertyRegDataType) *PropertyRegDataType = value->dwType;
            if (RequiredSize) *RequiredSize = size;
            if (!PropertyBuffer || PropertyBufferSize < size) {
                SetLastError(ERROR_INSUFFICIENT_BUFFER);
                return FALSE;
            }
            std::memcpy(PropertyBuffer, value->value.data(), size);
            return TRUE;
        }
    }
    // An override answering no value also falls through to the platform.
    return real(DeviceInfoSet, DeviceInfoData, Property, PropertyRegDataType, PropertyBuffer, PropertyBufferSize,
                RequiredSize);
}
