// Reading ranges and defaults out of property descriptions as drivers write
// them, including the mislabelled and the broken ones.
#include "devhub/camera/ks_property_description.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "devhub/camera/ks_io.h"
#include "platform/ks/ks.h"

namespace {

// Builds a well-formed description. The header carries the given value type, type set and list
// count, and DescriptionSize is set to the total length. Then comes one members header with the
// given flags, MembersSize of four bytes per word, MembersCount 1 and the given header flags,
// followed by the words.
std::vector<BYTE> Description(ULONG ulType, ULONG ulMembersFlags, ULONG ulHeaderFlags, std::vector<ULONG> words,
                              ULONG ulListCount = 1, GUID typeSet = KSPROPTYPESETID_General) {
    KSPROPERTY_DESCRIPTION header{};
    header.AccessFlags = KSPROPERTY_TYPE_GET | KSPROPERTY_TYPE_SET;
    header.PropTypeSet.Set = typeSet;
    header.PropTypeSet.Id = ulType;
    header.MembersListCount = ulListCount;
    // MembersCount stays 1 even when words is empty, so an empty list gets past CheckDescription
    // and fails only when its word is read.
    KSPROPERTY_MEMBERSHEADER members{ulMembersFlags, static_cast<ULONG>(words.size() * 4), 1, ulHeaderFlags};
    std::vector<BYTE> bytes(sizeof(header) + sizeof(members) + words.size() * 4);
    header.DescriptionSize = static_cast<ULONG>(bytes.size());
    std::memcpy(bytes.data(), &header, sizeof(header));
    std::memcpy(bytes.data() + sizeof(header), &members, sizeof(members));
    // The copy is skipped when there are no words, so data() of an empty vector is never passed to
    // memcpy.
    if (!words.empty()) std::memcpy(bytes.data() + sizeof(header) + sizeof(members), words.data(), words.size() * 4);
    return bytes;
}

struct RangeCase {
    const char* name;
    std::vector<BYTE> description;
    HRESULT hr;
    LONG lMin, lMax, lStep;
};

class RangeDecodingTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RangeDecodingTest, Decodes) {
    // The outputs are seeded with -7. They are compared only on success, because a failed decode
    // may leave some outputs written.
    LONG lMin = -7, lMax = -7, lStep = -7;
    EXPECT_EQ(GetParam().hr, KsDecodePropertyRange(GetParam().description, &lMin, &lMax, &lStep)) << GetParam().name;
    if (SUCCEEDED(GetParam().hr)) {
        EXPECT_EQ(GetParam().lMin, lMin);
        EXPECT_EQ(GetParam().lMax, lMax);
        EXPECT_EQ(GetParam().lStep, lStep);
    }
}

// Any type set other than KSPROPTYPESETID_General; its bytes carry no meaning.
const GUID kOtherTypeSet = {1, 2, 3, {4, 5, 6, 7, 8, 9, 10, 11}};

// OtherTypeSet shows that the type-set check comes before the members kind is looked at.
// BooleanWithoutOrderTest keeps minimum 1 above maximum 0 because the stepped reread applies only
// to UI4 and I4. MembersCutShort fails reading the maximum at +12. The 40 zero bytes of HeaderOnly
// give E_INVALIDARG, not E_FAIL, because the type checks run before the length check for the
// members header.
INSTANTIATE_TEST_SUITE_P(
    Descriptions, RangeDecodingTest,
    ::testing::Values(
        RangeCase{"PlainRange", Description(KS_VT_I4, KSPROPERTY_MEMBER_RANGES, 0, {ULONG(-10), 10}), S_OK, -10, 10, 1},
        RangeCase{"SteppedRange", Description(KS_VT_I4, KSPROPERTY_MEMBER_STEPPEDRANGES, 0, {5, 0, 100, 400}), S_OK,
                  100, 400, 5},
        RangeCase{"SteppedLabelledPlainUnsigned",
                  Description(KS_VT_UI4, KSPROPERTY_MEMBER_RANGES, 0, {1, 0, 2, 9}), S_OK, 2, 9, 1},
        RangeCase{"SteppedLabelledPlainSigned",
                  Description(KS_VT_I4, KSPROPERTY_MEMBER_RANGES, 0, {3, 0, ULONG(-5), 5}), S_OK, -5, 5, 3},
        RangeCase{"BooleanWithoutOrderTest", Description(KS_VT_BOOL, KSPROPERTY_MEMBER_RANGES, 0, {1, 0}),
                  S_OK, 1, 0, 1},
        RangeCase{"OtherTypeSet", Description(KS_VT_I4, 1, 0, {0, 1}, 1, kOtherTypeSet), E_INVALIDARG, 0, 0, 0},
        RangeCase{"OtherValueType", Description(8, KSPROPERTY_MEMBER_RANGES, 0, {0, 1}), E_INVALIDARG, 0, 0, 0},
        RangeCase{"NoMembersList", Description(KS_VT_I4, KSPROPERTY_MEMBER_RANGES, 0, {0, 1}, 0), E_FAIL, 0, 0, 0},
        RangeCase{"ValuesList", Description(KS_VT_I4, KSPROPERTY_MEMBER_VALUES, 1, {0, 1}), E_FAIL, 0, 0, 0},
        RangeCase{"MembersCutShort", Description(KS_VT_I4, KSPROPERTY_MEMBER_STEPPEDRANGES, 0, {1, 0, 2}), E_FAIL,
                  0, 0, 0},
        RangeCase{"HeaderOnly", std::vector<BYTE>(40, 0), E_INVALIDARG, 0, 0, 0},
        RangeCase{"Nothing", std::vector<BYTE>(), E_FAIL, 0, 0, 0}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return std::string(info.param.name); });

TEST(DefaultDecoding, NeedsAValuesListMarkedDefault) {
    LONG lDefault = -1;
    // A values list with header flags 1 is accepted as the default, and its first word is
    // returned.
    EXPECT_EQ(S_OK, KsDecodePropertyDefault(Description(KS_VT_I4, KSPROPERTY_MEMBER_VALUES, 1, {42}), &lDefault));
    EXPECT_EQ(42, lDefault);
    // The same values list without the default flag is refused.
    EXPECT_EQ(E_FAIL, KsDecodePropertyDefault(Description(KS_VT_I4, KSPROPERTY_MEMBER_VALUES, 0, {42}), &lDefault));
    // With no words, CheckDescription passes, but reading the first word fails.
    EXPECT_EQ(E_FAIL, KsDecodePropertyDefault(Description(KS_VT_I4, KSPROPERTY_MEMBER_VALUES, 1, {}), &lDefault));
    // A ranges list is refused even when it carries the default flag.
    EXPECT_EQ(E_FAIL, KsDecodePropertyDefault(Description(KS_VT_I4, KSPROPERTY_MEMBER_RANGES, 1, {1, 2}), &lDefault));
}

TEST(KsLastErrorResult, AFailureThatRecordedNoErrorIsStillAFailure) {
    // A failure that recorded ERROR_SUCCESS must still map to E_FAIL, while a real error code
    // keeps its HRESULT form.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(E_FAIL, KsLastErrorResult());
    SetLastError(ERROR_SET_NOT_FOUND);
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_SET_NOT_FOUND), KsLastErrorResult());
}

}  // namespace
