/*
 * Fetches a property description with two IOCTL_KS_PROPERTY requests and decodes the first members
 * list out of the bytes. The bytes hold a KSPROPERTY_DESCRIPTION, then a KSPROPERTY_MEMBERSHEADER,
 * then the member words at kMembersOffset. CheckDescription validates both headers for both
 * decoders. The decoders then read ULONG words at fixed offsets through the bounds-checked
 * ReadWord and reinterpret them as signed.
 */
#include "devhub/camera/ks_property_description.h"

#include <cstring>

#include "devhub/camera/ks_io.h"
#include "platform/ks/ks.h"

namespace {

// No description of ours comes near this; a larger claim is a broken driver.
constexpr ULONG kMaxDescriptionSize = 64 * 1024;
constexpr size_t kHeaderOffset = sizeof(KSPROPERTY_DESCRIPTION);
// The member words begin right after the description header and the first members header.
constexpr size_t kMembersOffset = kHeaderOffset + sizeof(KSPROPERTY_MEMBERSHEADER);

bool ReadWord(const std::vector<BYTE>& bytes, size_t offset, ULONG* pValue) {
    // For example, a stepped list cut to three words has no room for the maximum at offset +12, so
    // the read fails and the caller answers E_FAIL.
    if (offset + sizeof(ULONG) > bytes.size()) return false;
    std::memcpy(pValue, bytes.data() + offset, sizeof(ULONG));
    return true;
}

// Reinterprets the bits, so a stored 0xFFFFFFF6 reads as -10.
LONG AsSigned(ULONG value) { return static_cast<LONG>(value); }

// Checks shared by range and default decoding: type set, value type, a
// non-empty first members list. Fills the description and the first header.
HRESULT CheckDescription(const std::vector<BYTE>& bytes, KSPROPERTY_DESCRIPTION* pDesc,
                         KSPROPERTY_MEMBERSHEADER* pHeader) {
    if (bytes.size() < kHeaderOffset) return E_FAIL;
    // Copied out with memcpy rather than cast, so the vector's bytes need no particular alignment.
    std::memcpy(pDesc, bytes.data(), sizeof(*pDesc));
    // A type set or value type that is not understood gives E_INVALIDARG, unlike the E_FAIL given
    // for malformed bytes.
    if (pDesc->PropTypeSet.Set != KSPROPTYPESETID_General) return E_INVALIDARG;
    const ULONG ulType = pDesc->PropTypeSet.Id;
    if (ulType != KS_VT_UI4 && ulType != KS_VT_I4 && ulType != KS_VT_BOOL) return E_INVALIDARG;
    if (pDesc->MembersListCount < 1) return E_FAIL;
    // This is checked only after the type tests, so a description cut off after its header still
    // reports a type problem first.
    if (bytes.size() < kMembersOffset) return E_FAIL;
    std::memcpy(pHeader, bytes.data() + kHeaderOffset, sizeof(*pHeader));
    if (pHeader->MembersCount < 1) return E_FAIL;
    return S_OK;
}

HRESULT ReadSteppedRange(const std::vector<BYTE>& bytes, LONG* plMin, LONG* plMax, LONG* plStep) {
    ULONG ulStep = 0, ulMin = 0, ulMax = 0;
    // Stepped layout: the step at +0, a skipped word at +4, the minimum at +8 and the maximum at
    // +12. For example, {5, 0, 100, 400} gives step 5, minimum 100 and maximum 400.
    if (!ReadWord(bytes, kMembersOffset, &ulStep) || !ReadWord(bytes, kMembersOffset + 8, &ulMin) ||
        !ReadWord(bytes, kMembersOffset + 12, &ulMax)) {
        return E_FAIL;
    }
    *plStep = AsSigned(ulStep);
    *plMin = AsSigned(ulMin);
    *plMax = AsSigned(ulMax);
    return S_OK;
}

// A plain range whose bounds are out of order is a stepped range that the
// driver labelled wrongly (step 1 and a reserved 0 in front).
bool RangeLooksStepped(ULONG ulType, ULONG ulMin, ULONG ulMax) {
    // For example, UI4 words {1, 0, 2, 9} first read as minimum 1 and maximum 0; since 1 > 0 they
    // are reread as stepped, giving step 1, minimum 2 and maximum 9. A BOOL range is never reread.
    if (ulType == KS_VT_UI4) return ulMin > ulMax;
    if (ulType == KS_VT_I4) return AsSigned(ulMin) > AsSigned(ulMax);
    return false;
}

}  // namespace

HRESULT KsQueryPropertyDescription(HANDLE hDevice, const GUID& set, ULONG ulId, KsDescriptionMode mode,
                                   std::vector<BYTE>* pBytes) {
    pBytes->clear();
    const ULONG ulFlags =
        mode == KsDescriptionMode::kBasicSupport ? KSPROPERTY_TYPE_BASICSUPPORT : KSPROPERTY_TYPE_DEFAULTVALUES;
    KSPROPERTY request = KsMakeRequest(set, ulId, ulFlags);
    KSPROPERTY_DESCRIPTION probe{};
    ULONG ulReturned = 0;
    HRESULT hr = KsIoControl(hDevice, IOCTL_KS_PROPERTY, &request, sizeof(request), &probe, sizeof(probe),
                             &ulReturned);
    if (FAILED(hr)) return hr;
    // DescriptionSize is the second ULONG of the description, so a shorter answer did not deliver
    // it.
    if (ulReturned < 2 * sizeof(ULONG)) return E_FAIL;
    const ULONG ulSize = probe.DescriptionSize;
    // A size smaller than one description header, or larger than 64 KiB, is refused before
    // anything is allocated.
    if (ulSize < sizeof(probe) || ulSize > kMaxDescriptionSize) return E_FAIL;
    pBytes->resize(ulSize);
    // The same request is sent again, with a buffer of exactly the size the probe reported.
    hr = KsIoControl(hDevice, IOCTL_KS_PROPERTY, &request, sizeof(request), pBytes->data(), ulSize, &ulReturned);
    if (FAILED(hr)) {
        pBytes->clear();
        return hr;
    }
    // This only shrinks the buffer, because KsIoControl never reports more bytes than ulSize.
    pBytes->resize(ulReturned);
    return S_OK;
}

HRESULT KsDecodePropertyRange(const std::vector<BYTE>& description, LONG* plMin, LONG* plMax, LONG* plStep) {
    KSPROPERTY_DESCRIPTION desc{};
    KSPROPERTY_MEMBERSHEADER header{};
    HRESULT hr = CheckDescription(description, &desc, &header);
    if (FAILED(hr)) return hr;
    if (header.MembersFlags == KSPROPERTY_MEMBER_STEPPEDRANGES) {
        return ReadSteppedRange(description, plMin, plMax, plStep);
    }
    if (header.MembersFlags != KSPROPERTY_MEMBER_RANGES) return E_FAIL;
    ULONG ulMin = 0, ulMax = 0;
    if (!ReadWord(description, kMembersOffset, &ulMin) || !ReadWord(description, kMembersOffset + 4, &ulMax)) {
        return E_FAIL;
    }
    *plMin = AsSigned(ulMin);
    *plMax = AsSigned(ulMax);
    *plStep = 1;
    // The plain bounds are already written with step 1; when they look stepped, ReadSteppedRange
    // overwrites all three outputs.
    if (RangeLooksStepped(desc.PropTypeSet.Id, ulMin, ulMax)) {
        return ReadSteppedRange(description, plMin, plMax, plStep);
    }
    return S_OK;
}

HRESULT KsDecodePropertyDefault(const std::vector<BYTE>& description, LONG* plDefault) {
    KSPROPERTY_DESCRIPTION desc{};
    KSPROPERTY_MEMBERSHEADER header{};
    HRESULT hr = CheckDescription(description, &desc, &header);
    if (FAILED(hr)) return hr;
    // The first list must be a values list whose header flags equal exactly the default flag; the
    // default is its first word.
    if (header.MembersFlags != KSPROPERTY_MEMBER_VALUES || header.Flags != KSPROPERTY_MEMBER_FLAG_DEFAULT) {
        return E_FAIL;
    }
    ULONG ulDefault = 0;
    if (!ReadWord(description, kMembersOffset, &ulDefault)) return E_FAIL;
    *plDefault = AsSigned(ulDefault);
    return S_OK;
}
