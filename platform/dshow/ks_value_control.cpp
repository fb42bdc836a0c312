/*
 * Implements the value and range requests shared by the camera-control and video-proc-amp
 * interfaces. A value request sends the caller's record with its KSPROPERTY header filled in and
 * reads the driver's answer back into the same layout. A range request asks in turn for basic
 * support, default values and the current value, and writes the five outputs only when all three
 * succeed.
 */
#include "platform/dshow/ks_value_control.h"

#include "platform/dshow/strmif.h"

namespace platform::dshow {
namespace {

// The record is sent in a buffer four bytes longer with the last word 0, as
// the framework sends it.
struct ValueRequest {
    KSPROPERTY_CAMERACONTROL_S record;
    ULONG reserved;
};

// The layout of a BASICSUPPORT answer whose first member is a stepped range of LONGs.
struct SteppedRange {
    KSPROPERTY_DESCRIPTION header;
    KSPROPERTY_MEMBERSHEADER members;
    KSPROPERTY_STEPPING_LONG range;
};

// The layout of a DEFAULTVALUES answer that carries a single LONG.
struct DefaultValue {
    KSPROPERTY_DESCRIPTION header;
    KSPROPERTY_MEMBERSHEADER members;
    LONG value;
};

// Keeps the two low capability bits, auto and manual.
constexpr LONG kAutoManual = 0x0003;

}  // namespace

HRESULT RequestKsValue(CaptureDevice& device, const GUID& set, LONG property, ULONG type,
                       KSPROPERTY_CAMERACONTROL_S* record) {
    ValueRequest request{};
    request.record = *record;
    // The Property header is overwritten here, so whatever the caller left in it is ignored. Value
    // and Flags travel as given.
    request.record.Property = {set, static_cast<ULONG>(property), type};
    // The reply starts as a copy of the request, so any bytes the driver leaves unwritten hold the
    // values that were sent.
    ValueRequest reply = request;
    const HRESULT hr = device.Property(&request, sizeof request, &reply, sizeof reply);
    // The caller's record changes only on success.
    if (SUCCEEDED(hr)) *record = reply.record;
    return hr;
}

HRESULT RequestKsValueRange(CaptureDevice& device, const GUID& set, LONG property, LONG* pMin, LONG* pMax,
                            LONG* pSteppingDelta, LONG* pDefault, LONG* pCapsFlags) {
    if (!pMin || !pMax || !pSteppingDelta || !pDefault || !pCapsFlags) return E_POINTER;
    KSPROPERTY request = {set, static_cast<ULONG>(property), KSPROPERTY_TYPE_BASICSUPPORT};
    SteppedRange range{};
    HRESULT hr = device.Property(&request, sizeof request, &range, sizeof range);
    if (FAILED(hr)) return hr;
    // Only a description with at least one member list, whose first members header is a stepped
    // range, is accepted.
    if (range.header.MembersListCount < 1 || range.members.MembersFlags != KSPROPERTY_MEMBER_STEPPEDRANGES)
        return E_PROP_ID_UNSUPPORTED;
    // The same request is sent again, now asking for the default value.
    request.Flags = KSPROPERTY_TYPE_DEFAULTVALUES;
    DefaultValue value{};
    hr = device.Property(&request, sizeof request, &value, sizeof value);
    if (FAILED(hr)) return hr;
    KSPROPERTY_CAMERACONTROL_S record{};
    // The current value is read only for its Capabilities bits.
    hr = RequestKsValue(device, set, property, KSPROPERTY_TYPE_GET, &record);
    if (FAILED(hr)) return hr;
    *pMin = range.range.SignedMinimum;
    *pMax = range.range.SignedMaximum;
    *pSteppingDelta = static_cast<LONG>(range.range.SteppingDelta);
    *pDefault = value.value;
    *pCapsFlags = static_cast<LONG>(record.Capabilities) & kAutoManual;
    return S_OK;
}

}  // namespace platform::dshow
