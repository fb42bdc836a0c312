// The capture filter's image controls, raw kernel-streaming requests,
// topology and property pages over the simulated cameras.
#include <gmock/gmock.h>

#include <vector>

#include "platform/com/com_memory.h"
#include "platform/com/com_ptr.h"
#include "platform/com/com_runtime.h"
#include "platform/com/ocidl.h"
#include "platform/com/olectl.h"
#include "platform/dshow/ksproxy.h"
#include "platform/dshow/property_pages_part.h"
#include "platform/dshow/strmif.h"
#include "platform/registry/registry.h"
#include "platform/types/guid.h"
#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/sim.h"
#include "sim/tests/world_fixture.h"

namespace {

// Property sets of two of the first camera's own units, reached only through their topology nodes.
constexpr GUID kUnitA = {0x69678EE4, 0x410F, 0x40DB, {0xA8, 0x50, 0x74, 0x20, 0xD7, 0xD8, 0x24, 0x0E}};
constexpr GUID kUnitD = {0xFFE52D21, 0x8030, 0x4E2C, {0x82, 0xD9, 0xF5, 0x87, 0xD0, 0x05, 0x40, 0xBD}};
// A property set that the first simulated camera offers and the webcam does not, paired in the
// registry with kLensPage.
constexpr GUID kLensSet = {0x9C0B69AF, 0x398A, 0x4814, {0x91, 0x2F, 0xEB, 0x59, 0xF0, 0x54, 0xF2, 0x75}};
constexpr CLSID kLensPage = {0x0A1B2C3D, 0x4E5F, 0x6071, {0x82, 0x93, 0xA4, 0xB5, 0xC6, 0xD7, 0xE8, 0xF9}};

class FilterInterfacesTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }
    // The page table key is removed after each test so installer pages do not reach later tests;
    // the key may not exist.
    void TearDown() override {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"Software\\Orvane\\Pellora\\ppagedbase");
        CoUninitialize();
    }

    // The filter of the n-th video input.
    template <typename I>
    ComPtr<I> Filter(size_t n) {
        ComPtr<ICreateDevEnum> enumerator;
        EXPECT_EQ(CoCreateInstance(CLSID_SystemDeviceEnum, nullptr, CLSCTX_INPROC_SERVER, IID_ICreateDevEnum,
                                   enumerator.PutVoid()),
                  S_OK);
        ComPtr<IEnumMoniker> monikers;
        enumerator->CreateClassEnumerator(CLSID_VideoInputDeviceCategory, monikers.Put(), 0);
        ComPtr<IMoniker> moniker;
        // Steps n + 1 times, so moniker ends on the n-th device counting from 0; each step expects
        // S_OK, so n must be below the number of cameras.
        for (size_t i = 0; i <= n; ++i) EXPECT_EQ(S_OK, monikers->Next(1, moniker.Put(), nullptr));
        ComPtr<I> object;
        EXPECT_EQ(S_OK, moniker->BindToObject(nullptr, nullptr, I::kIID, object.PutVoid()));
        return object;
    }
};

TEST_F(FilterInterfacesTest, ImageControlsAreTheCamerasOwnState) {
    simtest::UseWorld("device webcam\n");
    ComPtr<IAMVideoProcAmp> image = Filter<IAMVideoProcAmp>(0);
    struct Case {
        LONG control;
        std::vector<LONG> range;  // min, max, step, default, capabilities
    };
    // Only white balance also allows automatic control.
    const Case cases[] = {
        {VideoProcAmp_Brightness, {0, 255, 1, 128, VideoProcAmp_Flags_Manual}},
        {VideoProcAmp_Contrast, {0, 100, 1, 50, VideoProcAmp_Flags_Manual}},
        {VideoProcAmp_Saturation, {0, 100, 1, 50, VideoProcAmp_Flags_Manual}},
        {VideoProcAmp_WhiteBalance, {2800, 6500, 10, 4600, VideoProcAmp_Flags_Auto | VideoProcAmp_Flags_Manual}},
    };
    for (const Case& c : cases) {
        LONG lMin = 0, lMax = 0, lStep = 0, lDefault = 0, lCaps = 0;
        ASSERT_EQ(S_OK, image->GetRange(c.control, &lMin, &lMax, &lStep, &lDefault, &lCaps)) << c.control;
        EXPECT_EQ(c.range, std::vector<LONG>({lMin, lMax, lStep, lDefault, lCaps})) << c.control;
    }
    ASSERT_EQ(S_OK, image->Set(VideoProcAmp_Brightness, 200, VideoProcAmp_Flags_Manual));
    // The value lands in the simulated device's image state.
    EXPECT_EQ(200, sim::machine().State("webcam")->Snapshot().image.brightness);
    LONG lValue = 0, lFlags = 0;
    ASSERT_EQ(S_OK, image->Get(VideoProcAmp_WhiteBalance, &lValue, &lFlags));
    // White balance starts at its default of 4600 under automatic control.
    EXPECT_EQ(std::vector<LONG>({4600, VideoProcAmp_Flags_Auto}), std::vector<LONG>({lValue, lFlags}));
    ASSERT_EQ(S_OK, image->Set(VideoProcAmp_WhiteBalance, 5200, VideoProcAmp_Flags_Manual));
    const sim::CameraImage state = sim::machine().State("webcam")->Snapshot().image;
    EXPECT_EQ(5200, state.white_balance);
    // A manual set stores the value and also turns automatic control off.
    EXPECT_FALSE(state.white_balance_auto);
    // 256 is one above brightness's maximum of 255; flags 2 is the manual flag.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_INVALID_PARAMETER), image->Set(VideoProcAmp_Brightness, 256, 2));
    // Gain is not among the webcam's controls.
    EXPECT_EQ(E_PROP_ID_UNSUPPORTED, image->Get(VideoProcAmp_Gain, &lValue, &lFlags));
}

TEST_F(FilterInterfacesTest, TopologyShowsTheMakersUnitsAsDeviceSpecificNodes) {
    simtest::UseWorld("device mx7700-camera\ndevice webcam\n");
    // Indexes of the device-specific nodes of each camera: the first camera's units show as nodes
    // 2 to 5, and the webcam has none.
    std::vector<int> devSpecific[2];
    for (size_t camera = 0; camera < 2; ++camera) {
        ComPtr<IKsTopologyInfo> topology = Filter<IKsTopologyInfo>(camera);
        DWORD nodes = 0;
        ASSERT_EQ(S_OK, topology->get_NumNodes(&nodes));
        for (DWORD i = 0; i < nodes; ++i) {
            GUID type{};
            ASSERT_EQ(S_OK, topology->get_NodeType(i, &type));
            if (type == KSNODETYPE_DEV_SPECIFIC) devSpecific[camera].push_back(static_cast<int>(i));
        }
        GUID type{};
        // Node indexes run from 0 to count - 1; the count itself is out of range.
        EXPECT_EQ(E_INVALIDARG, topology->get_NodeType(nodes, &type));
        DWORD categories = 0;
        EXPECT_EQ(S_OK, topology->get_NumCategories(&categories));
        // Both filters report two categories whatever their nodes.
        EXPECT_EQ(2u, categories);
    }
    EXPECT_EQ(std::vector<int>({2, 3, 4, 5}), devSpecific[0]);
    EXPECT_TRUE(devSpecific[1].empty());
}

TEST_F(FilterInterfacesTest, NodeRequestsReachOnlyTheirUnit) {
    simtest::UseWorld("device mx7700-camera\n");
    ComPtr<IKsControl> control = Filter<IKsControl>(0);
    // Sends a request addressed to one node: the TOPOLOGY flag is added to flags and the whole
    // KSP_NODE size is passed, so the driver reads NodeId after the property header.
    auto request = [&](const GUID& set, ULONG id, ULONG flags, ULONG node, void* data, ULONG size) {
        KSP_NODE header{};
        header.Property = {set, id, KSPROPERTY_TYPE_TOPOLOGY | flags};
        header.NodeId = node;
        ULONG returned = 0;
        return control->KsProperty(&header.Property, sizeof header, data, size, &returned);
    };
    ULONG value = 0;
    // The set is supported at node 2, its own unit, and not found at node 3.
    EXPECT_EQ(S_OK, request(kUnitA, 0, KSPROPERTY_TYPE_SETSUPPORT, 2, nullptr, 0));
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), request(kUnitA, 0, KSPROPERTY_TYPE_SETSUPPORT, 3, nullptr, 0));
    ASSERT_EQ(S_OK, request(kUnitA, 1, KSPROPERTY_TYPE_GET, 2, &value, sizeof value));
    EXPECT_EQ(0x00020700u, value);
    // A node id that the filter does not have is also not found.
    EXPECT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), request(kUnitA, 1, KSPROPERTY_TYPE_GET, 0xFFFFFFFF, &value, 4));
    // The motor command brings the head home.
    sim::machine().State("camera")->With([](sim::DeviceState& s) { s.head.pan = 40; });
    BYTE home[4] = {3, 0, 0, 0};
    // Four bytes of command data go to the motor unit's node 5; the pan reading is 0 afterwards.
    ASSERT_EQ(S_OK, request(kUnitD, 2, KSPROPERTY_TYPE_SET, 5, home, sizeof home));
    EXPECT_EQ(0, sim::ReadCamera("camera")->pan);
    ULONG returned = 0;
    // A null property pointer is refused with E_POINTER whatever the sizes.
    EXPECT_EQ(E_POINTER, control->KsProperty(nullptr, 32, &value, 4, &returned));
}

TEST_F(FilterInterfacesTest, PropertyPagesAreTheFrameworksAndTheInstallersForOfferedSets) {
    simtest::UseWorld("device mx7700-camera\ndevice webcam\n");
    HKEY key = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Orvane\\Pellora\\ppagedbase", 0, nullptr,
                                             0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    // The table holds one real entry, a set's text mapped to a page's text, and one whose name is
    // no identifier, which PageTable skips.
    const wstring16 set = to_wide(guid_format(kLensSet));
    const wstring16 page = to_wide(guid_format(kLensPage));
    RegSetValueExW(key, set.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(page.c_str()),
                   static_cast<DWORD>((page.size() + 1) * sizeof(WCHAR)));
    RegSetValueExW(key, u"not a set", 0, REG_SZ, reinterpret_cast<const BYTE*>(page.c_str()),
                   static_cast<DWORD>((page.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    // The framework pages come first for both cameras; kLensPage is added only for the first,
    // whose driver offers kLensSet.
    const std::vector<CLSID> expected[2] = {
        {platform::dshow::CLSID_VideoProcAmpPropertyPage, platform::dshow::CLSID_CameraControlPropertyPage, kLensPage},
        {platform::dshow::CLSID_VideoProcAmpPropertyPage, platform::dshow::CLSID_CameraControlPropertyPage}};
    for (size_t camera = 0; camera < 2; ++camera) {
        ComPtr<ISpecifyPropertyPages> pages = Filter<ISpecifyPropertyPages>(camera);
        CAUUID list{};
        ASSERT_EQ(S_OK, pages->GetPages(&list));
        EXPECT_EQ(expected[camera], std::vector<CLSID>(list.pElems, list.pElems + list.cElems)) << camera;
        // GetPages allocates with CoTaskMemAlloc, so the list is freed with CoTaskMemFree.
        CoTaskMemFree(list.pElems);
        EXPECT_EQ(E_POINTER, pages->GetPages(nullptr));
    }
}

TEST_F(FilterInterfacesTest, PropertyFrameIsRecordedOrShownByItsHandler) {
    simtest::UseWorld("device webcam\n");
    ComPtr<IUnknown> filter = Filter<IUnknown>(0);
    IUnknown* objects[] = {filter.Get()};
    const CLSID pages[] = {platform::dshow::CLSID_CameraControlPropertyPage};
    // Starts from an empty record of shown frames.
    platform::com::ClearPropertyFramesShown();
    // With no handler set, the call succeeds and the frame is recorded; frames[0] later shows its
    // x of 30.
    ASSERT_EQ(S_OK, OleCreatePropertyFrame(nullptr, 30, 30, nullptr, 1, objects, 1, pages, 0, 0, nullptr));
    int handled = 0;
    // Counts the pages of each frame it is given and reports success.
    platform::com::SetPropertyFrameHandler([&](const platform::com::PropertyFrame& frame, IUnknown* const*) {
        handled += static_cast<int>(frame.pages.size());
        return HRESULT{S_OK};
    });
    ASSERT_EQ(S_OK, OleCreatePropertyFrame(nullptr, 1, 2, u"Camera", 1, objects, 1, pages, 0, 0, nullptr));
    // Cleared so later tests get no handler.
    platform::com::SetPropertyFrameHandler(nullptr);
    EXPECT_EQ(1, handled);
    const auto frames = platform::com::PropertyFramesShown();
    // Both calls were recorded, including the one passed to the handler.
    ASSERT_EQ(2u, frames.size());
    EXPECT_EQ(30u, frames[0].x);
    EXPECT_EQ(u"Camera", frames[1].caption);
    // No objects, and on the next line no pages: E_INVALIDARG.
    EXPECT_EQ(E_INVALIDARG, OleCreatePropertyFrame(nullptr, 0, 0, nullptr, 0, objects, 1, pages, 0, 0, nullptr));
    EXPECT_EQ(E_INVALIDARG, OleCreatePropertyFrame(nullptr, 0, 0, nullptr, 1, objects, 0, pages, 0, 0, nullptr));
    IUnknown* none[] = {nullptr};
    // A null object in the array gives E_POINTER instead.
    EXPECT_EQ(E_POINTER, OleCreatePropertyFrame(nullptr, 0, 0, nullptr, 1, none, 1, pages, 0, 0, nullptr));
}

}  // namespace
