#include "platform/dshow/ks_camera_control.h"

#include <cstring>

namespace platform::dshow {
namespace {

// The request of a camera-control property: the record, sent in a buffer
// four bytes longer with the last word 0, as the framework sends it.
struct CameraControlRequest {
    KSPROPERTY_CAMERACONTROL_S record;
    ULONG reserved;
};

struct SteppedRange {
    KSPROPERTY_DESCRIPTION header;
    KSPROPERTY_MEMBERSHEADER members;
    KSPROPERTY_STEPPING_LONG range;
};

struct DefaultValue {
    KSPROPERTY_DESCRIPTION header;
    KSPROPERTY_MEMBERSHEADER members;
    LONG value;
};

KSPROPERTY PropertyOf(LONG Property, ULONG ulType) {
    return {PROPSETID_VIDCAP_CAMERACONTROL, static_cast<ULONG>(Property), ulType};
}

}  // namespace

HRESULT KsCameraControl::Request(LONG Property, ULONG ulType, KSPROPERTY_CAMERACONTROL_S* record) {
    CameraControlRequest request{};
    request.record = *record;
    request.record.Property = PropertyOf(Property, ulType);
    CameraControlRequest reply = request;
    const HRESULT hr = Device().Property(&request, sizeof request, &reply, sizeof reply);
    if (SUCCEEDED(hr)) *record = reply.record;
    return hr;
}

HRESULT KsCameraControl::GetRange(LONG Property, LONG* pMin, LONG* pMax, LONG* pSteppingDelta, LONG* pDefault,
                                  LONG* pCapsFlags) {
    if (!pMin || !pMax || !pSteppingDelta || !pDefault || !pCapsFlags) return E_POINTER;
    KSPROPERTY request = PropertyOf(Property, KSPROPERTY_TYPE_BASICSUPPORT);
    SteppedRange range{};
    HRESULT hr = Device().Property(&request, sizeof request, &range, sizeof range);
    if (FAILED(hr)) return hr;
    if (range.header.MembersListCount < 1 || range.members.MembersFlags != KSPROPERTY_MEMBER_STEPPEDRANGES)
        return E_PROP_ID_UNSUPPORTED;
    request.Flags = KSPROPERTY_TYPE_DEFAULTVALUES;
    DefaultValue value{};
    hr = Device().Property(&request, sizeof request, &value, sizeof value);
    if (FAILED(hr)) return hr;
    KSPROPERTY_CAMERACONTROL_S record{};
    hr = Request(Property, KSPROPERTY_TYPE_GET, &record);
    if (FAILED(hr)) return hr;
    *pMin = range.range.SignedMinimum;
    *pMax = range.range.SignedMaximum;
    *pSteppingDelta = static_cast<LONG>(range.range.SteppingDelta);
    *pDefault = value.value;
    *pCapsFlags = static_cast<LONG>(record.Capabilities & (CameraControl_Flags_Auto | CameraControl_Flags_Manual));
    return S_OK;
}

HRESULT KsCameraControl::Set(LONG Property, LONG lValue, LONG Flags) {
    KSPROPERTY_CAMERACONTROL_S record{};
    record.Value = lValue;
    record.Flags = static_cast<ULONG>(Flags);
    return Request(Property, KSPROPERTY_TYPE_SET, &record);
}

HRESULT KsCameraControl::Get(LONG Property, LONG* lValue, LONG* Flags) {
    if (lValue == nullptr || Flags == nullptr) return E_POINTER;
    KSPROPERTY_CAMERACONTROL_S record{};
    const HRESULT hr = Request(Property, KSPROPERTY_TYPE_GET, &record);
    if (FAILED(hr)) return hr;
    *lValue = record.Value;
    *Flags = static_cast<LONG>(record.Flags & (CameraControl_Flags_Auto | CameraControl_Flags_Manual));
    return S_OK;
}

}  // namespace platform::dshow
