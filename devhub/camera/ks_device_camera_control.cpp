// Camera-control requests of CKsDevice: the record travels as input and output.
#include <cstring>

#include "devhub/camera/ks_device.h"
#include "devhub/camera/ks_io.h"

namespace {

// The record goes out in a 40-byte buffer whose last word is 0.
constexpr ULONG kCameraControlBufferSize = 40;

}  // namespace

HRESULT CKsDevice::SendCameraControl(ULONG ulPropertyId, ULONG ulRequestFlags, LONG lValue, ULONG ulFlags,
                                     KSPROPERTY_CAMERACONTROL_S* pAnswer) {
    // Both buffers start as a zeroed copy of the record. Bytes past the record therefore stay 0,
    // and the reply buffer already holds the request the driver answers into.
    BYTE request[kCameraControlBufferSize] = {};
    BYTE answer[kCameraControlBufferSize] = {};
    KSPROPERTY_CAMERACONTROL_S record{};
    record.Property = KsMakeRequest(PROPSETID_VIDCAP_CAMERACONTROL, ulPropertyId, ulRequestFlags);
    record.Value = lValue;
    record.Flags = ulFlags;
    std::memcpy(request, &record, sizeof(record));
    std::memcpy(answer, &record, sizeof(record));
    ULONG ulReturned = 0;
    HRESULT hr = SendToDevice(IOCTL_KS_PROPERTY, request, sizeof(request), answer, sizeof(answer), &ulReturned);
    // A set passes no pAnswer and returns the I/O result alone; a get needs at least a whole
    // record back, else E_FAIL.
    if (FAILED(hr) || pAnswer == nullptr) return hr;
    if (ulReturned < sizeof(record)) return E_FAIL;
    std::memcpy(pAnswer, answer, sizeof(*pAnswer));
    return S_OK;
}

HRESULT CKsDevice::GetCameraControl(ULONG ulPropertyId, LONG* plValue, ULONG* pulFlags, ULONG* pulCapabilities) {
    if (plValue == nullptr || pulFlags == nullptr || pulCapabilities == nullptr) return E_POINTER;
    KSPROPERTY_CAMERACONTROL_S answer{};
    // A get sends Value and Flags as 0; the driver's reply supplies Value, Flags and Capabilities.
    HRESULT hr = SendCameraControl(ulPropertyId, KSPROPERTY_TYPE_GET, 0, 0, &answer);
    if (FAILED(hr)) return hr;
    *plValue = answer.Value;
    *pulFlags = answer.Flags;
    *pulCapabilities = answer.Capabilities;
    return S_OK;
}

HRESULT CKsDevice::SetCameraControl(ULONG ulPropertyId, LONG lValue, ULONG ulFlags) {
    // No reply is read, so a set is judged only by the HRESULT of the I/O call.
    return SendCameraControl(ulPropertyId, KSPROPERTY_TYPE_SET, lValue, ulFlags, nullptr);
}
