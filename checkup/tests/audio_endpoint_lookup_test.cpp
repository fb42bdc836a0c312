// The speakerphone's endpoints found by product ID in different worlds.
#include "checkup/audio_endpoint_lookup.h"

#include <gmock/gmock.h>

#include "checkup/tests/speakerphone_world.h"
#include "platform/com/com_memory.h"
#include "platform/com/com_runtime.h"

namespace {

// The speakerphone's product ID, which every case below looks up.
constexpr ULONG kPid = 0x0B22;

// The friendly name of an endpoint by ID, "" for none.
std::string NameOf(const std::u16string& id) {
    // If the enumerator cannot be made it stays null and the name stays "", so a lookup failure
    // reads as no endpoint.
    IMMDeviceEnumerator* enumerator = nullptr;
    CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                     reinterpret_cast<void**>(&enumerator));
    IMMDevice* endpoint = nullptr;
    std::string name;
    if (enumerator && SUCCEEDED(enumerator->GetDevice(id.c_str(), &endpoint))) {
        IPropertyStore* store = nullptr;
        endpoint->OpenPropertyStore(STGM_READ, &store);
        PROPVARIANT value;
        PropVariantInit(&value);
        store->GetValue(PKEY_Device_FriendlyName, &value);
        // Only a string property counts as a name; any other type gives "".
        name = value.vt == VT_LPWSTR ? to_utf8(value.pwszVal) : "";
        PropVariantClear(&value);
        store->Release();
        endpoint->Release();
    }
    if (enumerator) enumerator->Release();
    return name;
}

std::string CaptureName(ULONG pid) {
    // A non-null sentinel: the check below then proves that a failed lookup clears the pointer
    // rather than leaving it as it was.
    IMMDevice* endpoint = reinterpret_cast<IMMDevice*>(1);
    if (!FindCaptureEndpoint(pid, &endpoint)) {
        EXPECT_EQ(endpoint, nullptr);
        return "";
    }
    LPWSTR id = nullptr;
    endpoint->GetId(&id);
    // The ID is resolved again through a new enumerator, so the expected name comes from the
    // platform and not from the lookup under test.
    const std::string name = NameOf(id);
    CoTaskMemFree(id);
    endpoint->Release();
    return name;
}

std::string RenderName(ULONG pid) {
    // Starts non-empty, so a miss must clear it for the check below to pass.
    std::u16string id = u"left over";
    const bool found = FindRenderEndpointId(pid, id);
    EXPECT_EQ(found, !id.empty());  // never the value it came with
    return found ? NameOf(id) : "";
}

class EndpointLookupTest : public SpeakerphoneWorldTest {};

TEST_F(EndpointLookupTest, FindsTheProductsEndpointsAndNothingElse) {
    struct Case {
        const char* name;
        const char* world;
        const char* render;
        const char* capture;
    };
    // Devices are listed in the platform's order; render and capture are the expected friendly
    // names, "" for none. For example, "speaker=no" leaves the speakerphone with only its
    // microphone, so only the capture name is found.
    const Case cases[] = {
        {"TheSpeakerphone", "device onboard-audio\ndevice mx7700-speakerphone friendly=\"Phone A\"\n",
         "Speakers (Phone A)", "Microphone (Phone A)"},
        {"WithoutItsLoudspeaker", "device mx7700-speakerphone speaker=no\ndevice onboard-audio\n", "",
         "Microphone (Auditron MX7700 Speakerphone)"},
        {"Unplugged", "device mx7700-speakerphone unplugged\ndevice onboard-audio\n", "", ""},
        {"NoSpeakerphone", "device onboard-audio\ndevice mx7700-camera\n", "", ""},
        // On-board audio's path is no USB path, whatever its IDs.
        {"OnBoardAudioWithTheProductId", "device onboard-audio pid=0B22\n", "", ""},
        // Two of them: the first in the platform's order wins.
        {"TwoSpeakerphones",
         "device mx7700-speakerphone friendly=\"Phone A\"\ndevice mx7700-speakerphone friendly=\"Phone B\"\n",
         "Speakers (Phone A)", "Microphone (Phone A)"},
        // Only product IDs are compared: another vendor's device with it is taken.
        {"AnotherVendorWithTheProductId", "device mx7700-speakerphone vid=1234 friendly=\"Other\"\n",
         "Speakers (Other)", "Microphone (Other)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces the simulated devices before both lookups of the case.
        UseWorld(c.world);
        EXPECT_EQ(RenderName(kPid), c.render);
        EXPECT_EQ(CaptureName(kPid), c.capture);
    }
    // Runs in the last case's world, where a device with 0x0B22 exists: ID 0 and the neighbouring
    // 0x0B21 still find nothing, so matching is exact.
    EXPECT_EQ(RenderName(0), "");
    EXPECT_EQ(CaptureName(0x0B21), "");
}

}  // namespace
