/*
 * Carries out CKsDevice's property requests against the driver of one device path. Most requests
 * go through SendToDevice or WithDescriptionHeader, which open the path with a CScopedDevice for
 * that one call and close it on every return. AccessProperty instead opens m_hDevice on first use
 * and keeps it until the destructor. The two description queries share one basic-support header
 * read, then either copy that header or use its size to fetch the default values.
 */
#include "devhub/camera/ks_device.h"

#include <cstring>

#include "devhub/camera/ks_io.h"
#include "devhub/camera/ks_property_description.h"
#include "platform/com/com_memory.h"
#include "platform/types/wstr.h"

namespace {

// Closes a per-request handle on every path.
class CScopedDevice {
public:
    // The handle is INVALID_HANDLE_VALUE when the open fails; callers check IsOpen before using
    // it, and the destructor passes it to KsCloseDevice whatever it holds.
    explicit CScopedDevice(const WCHAR* pszPath) : m_hDevice(KsOpenDevice(pszPath)) {}
    ~CScopedDevice() { KsCloseDevice(m_hDevice); }
    CScopedDevice(const CScopedDevice&) = delete;
    CScopedDevice& operator=(const CScopedDevice&) = delete;
    bool IsOpen() const { return m_hDevice != INVALID_HANDLE_VALUE; }
    HANDLE Get() const { return m_hDevice; }

private:
    HANDLE m_hDevice;
};

}  // namespace

CKsDevice::CKsDevice(const WCHAR* pszDevicePath, IKSDevManagerCallback* pCallback, LONG_PTR lContext)
    : m_hDevice(INVALID_HANDLE_VALUE), m_pCallback(pCallback), m_lContext(lContext) {
    // A longer path is cut to MAX_PATH - 1 characters, and every later open, including the
    // listeners', uses this copy.
    wstr_copy(m_szDevicePath, MAX_PATH, pszDevicePath);
}

CKsDevice::~CKsDevice() {
    // Listener threads call back into our owner: end them before anything
    // they use goes away.
    m_listeners.clear();
    // This may still be INVALID_HANDLE_VALUE when AccessProperty never ran or its open failed.
    KsCloseDevice(m_hDevice);
}

HRESULT CKsDevice::SendToDevice(DWORD dwCode, void* pIn, ULONG ulInSize, void* pOut, ULONG ulOutSize,
                                ULONG* pulReturned) {
    CScopedDevice device(m_szDevicePath);
    if (!device.IsOpen()) return KsLastErrorResult();
    return KsIoControl(device.Get(), dwCode, pIn, ulInSize, pOut, ulOutSize, pulReturned);
}

HRESULT CKsDevice::QueryPropertySetSupport(const GUID* pSet) {
    if (pSet == nullptr) return E_POINTER;
    // Property id 0 with the set-support flag asks only whether the driver knows the set; there is
    // no output buffer, so the HRESULT is the whole answer.
    KSPROPERTY request = KsMakeRequest(*pSet, 0, KSPROPERTY_TYPE_SETSUPPORT);
    return SendToDevice(IOCTL_KS_PROPERTY, &request, sizeof(request), nullptr, 0, nullptr);
}

HRESULT CKsDevice::GetPropertyAccessFlags(const GUID* pSet, ULONG ulPropertyId, ULONG* pulFlags) {
    if (pSet == nullptr || pulFlags == nullptr) return E_POINTER;
    KSPROPERTY request = KsMakeRequest(*pSet, ulPropertyId, KSPROPERTY_TYPE_BASICSUPPORT);
    ULONG ulFlags = 0;
    ULONG ulReturned = 0;
    HRESULT hr = SendToDevice(IOCTL_KS_PROPERTY, &request, sizeof(request), &ulFlags, sizeof(ulFlags), &ulReturned);
    if (FAILED(hr)) return hr;
    // A reply shorter than a ULONG would leave the flags only partly filled, so it fails instead
    // of reporting a partial value.
    if (ulReturned < sizeof(ulFlags)) return E_FAIL;
    *pulFlags = ulFlags;
    return S_OK;
}

// The opening both description queries share: the argument checks, the
// device opened for the call and its basic-support header, handed to rest.
template <typename Fn>
HRESULT CKsDevice::WithDescriptionHeader(const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize, void** ppData,
                                         Fn&& rest) {
    // These checks come before the open, so bad arguments cost no device access; a non-null
    // *ppData is refused, so an existing block is never overwritten.
    if (pulSize == nullptr || ppData == nullptr || pSet == nullptr) return E_POINTER;
    if (*ppData != nullptr) return E_INVALIDARG;
    CScopedDevice device(m_szDevicePath);
    if (!device.IsOpen()) return KsLastErrorResult();
    KSPROPERTY request = KsMakeRequest(*pSet, ulPropertyId, KSPROPERTY_TYPE_BASICSUPPORT);
    KSPROPERTY_DESCRIPTION header{};
    ULONG ulReturned = 0;
    const HRESULT hr = KsIoControl(device.Get(), IOCTL_KS_PROPERTY, &request, sizeof(request), &header,
                                   sizeof(header), &ulReturned);
    // rest runs while the scoped device is still open, so it can send follow-up requests on the
    // same handle. ulReturned tells it how much of the header the driver filled.
    return FAILED(hr) ? hr : rest(device.Get(), header, ulReturned);
}

HRESULT CKsDevice::GetPropertyDescription(const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize, void** ppData) {
    return WithDescriptionHeader(pSet, ulPropertyId, pulSize, ppData,
                                 [&](HANDLE, const KSPROPERTY_DESCRIPTION& header, ULONG ulReturned) -> HRESULT {
                                     // Only the bytes the driver returned are copied, so the block
                                     // can be smaller than a full KSPROPERTY_DESCRIPTION.
                                     void* pBlock = CoTaskMemAlloc(ulReturned);
                                     if (pBlock == nullptr) return E_OUTOFMEMORY;
                                     std::memcpy(pBlock, &header, ulReturned);
                                     *pulSize = ulReturned;
                                     *ppData = pBlock;
                                     return S_OK;
                                 });
}

HRESULT CKsDevice::GetPropertyDefaultValues(const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize, void** ppData) {
    return WithDescriptionHeader(
        pSet, ulPropertyId, pulSize, ppData,
        [&](HANDLE hDevice, const KSPROPERTY_DESCRIPTION& header, ULONG ulReturned) -> HRESULT {
            // The size comes from the driver: check it before allocating by it.
            if (ulReturned < 2 * sizeof(ULONG) || header.DescriptionSize < sizeof(header) ||
                header.DescriptionSize > 64 * 1024) {
                // The reply must hold at least the first two ULONG fields before DescriptionSize
                // is trusted, and that size must lie between the header's own size and 64 KiB. A
                // DescriptionSize of 100000, for example, fails here before any allocation.
                return E_FAIL;
            }
            void* pBlock = CoTaskMemAlloc(header.DescriptionSize);
            if (pBlock == nullptr) return E_OUTOFMEMORY;
            // The defaults are read on the same open handle; *pulSize becomes what the driver
            // wrote, which can be less than the allocated DescriptionSize.
            KSPROPERTY request = KsMakeRequest(*pSet, ulPropertyId, KSPROPERTY_TYPE_DEFAULTVALUES);
            const HRESULT hr = KsIoControl(hDevice, IOCTL_KS_PROPERTY, &request, sizeof(request), pBlock,
                                           header.DescriptionSize, &ulReturned);
            if (FAILED(hr)) {
                // The block has not reached *ppData yet, so it is freed here; only on success does
                // ownership pass to the caller.
                CoTaskMemFree(pBlock);
                return hr;
            }
            *pulSize = ulReturned;
            *ppData = pBlock;
            return S_OK;
        });
}

HRESULT CKsDevice::AccessProperty(ULONG ulInSize, void* pIn, ULONG ulOutSize, void* pOut, ULONG* pulReturned) {
    if (pIn == nullptr || pOut == nullptr || pulReturned == nullptr) return E_POINTER;
    // A failed open is not kept: the next request tries again.
    if (m_hDevice == INVALID_HANDLE_VALUE) {
        m_hDevice = KsOpenDevice(m_szDevicePath);
        if (m_hDevice == INVALID_HANDLE_VALUE) return KsLastErrorResult();
    }
    // Here the caller builds the whole KSPROPERTY request in pIn, so any set, id and request type
    // passes through unchanged.
    return KsIoControl(m_hDevice, IOCTL_KS_PROPERTY, pIn, ulInSize, pOut, ulOutSize, pulReturned);
}

HRESULT CKsDevice::GetPropertyRange(const GUID* pSet, ULONG ulPropertyId, LONG* plMin, LONG* plMax, LONG* plStep,
                                    LONG* plDefault) {
    if (plMin == nullptr || plMax == nullptr || plStep == nullptr || plDefault == nullptr || pSet == nullptr) {
        return E_POINTER;
    }
    CScopedDevice device(m_szDevicePath);
    if (!device.IsOpen()) return KsLastErrorResult();
    std::vector<BYTE> description;
    // The first query supplies min, max and step. A failed query becomes E_FAIL, while a failed
    // decode keeps its own HRESULT.
    HRESULT hr = KsQueryPropertyDescription(device.Get(), *pSet, ulPropertyId, KsDescriptionMode::kBasicSupport,
                                            &description);
    hr = SUCCEEDED(hr) ? KsDecodePropertyRange(description, plMin, plMax, plStep) : E_FAIL;
    if (FAILED(hr)) return hr;
    // The buffer is reused for the default-values reply. If this step fails, the min, max and step
    // already written stay in the outputs.
    hr = KsQueryPropertyDescription(device.Get(), *pSet, ulPropertyId, KsDescriptionMode::kDefaultValues,
                                    &description);
    return SUCCEEDED(hr) ? KsDecodePropertyDefault(description, plDefault) : E_FAIL;
}

HRESULT CKsDevice::GetProperty(const GUID* pSet, ULONG ulPropertyId, ULONG* pulSize, void* pData) {
    if (pSet == nullptr || pulSize == nullptr) return E_POINTER;
    KSPROPERTY request = KsMakeRequest(*pSet, ulPropertyId, KSPROPERTY_TYPE_GET);
    ULONG ulReturned = 0;
    // *pulSize is the buffer size going in and the byte count coming out; on failure it keeps the
    // caller's value.
    HRESULT hr = SendToDevice(IOCTL_KS_PROPERTY, &request, sizeof(request), pData, *pulSize, &ulReturned);
    if (SUCCEEDED(hr)) *pulSize = ulReturned;
    return hr;
}

HRESULT CKsDevice::SetProperty(const GUID* pSet, ULONG ulPropertyId, ULONG ulSize, const void* pData) {
    if (pSet == nullptr) return E_POINTER;
    KSPROPERTY request = KsMakeRequest(*pSet, ulPropertyId, KSPROPERTY_TYPE_SET);
    // The value travels in the output position, as the interface wants for a set.
    ULONG ulReturned = 0;
    return SendToDevice(IOCTL_KS_PROPERTY, &request, sizeof(request), const_cast<void*>(pData), ulSize,
                        &ulReturned);
}

HRESULT CKsDevice::GetDeviceHandle(HANDLE* phDevice) {
    if (phDevice == nullptr) return E_INVALIDARG;
    // This is a fresh handle separate from m_hDevice, so closing it does not disturb
    // AccessProperty.
    HANDLE hDevice = KsOpenDevice(m_szDevicePath);
    if (hDevice == INVALID_HANDLE_VALUE) return KsLastErrorResult();
    *phDevice = hDevice;
    return S_OK;
}
