// Look-ups by interface path, by device and by member index, which answer
// from tables rather than by walking the machine: they must give the answers
// a walk would, also after plug and unplug.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/setupapi/setupapi.h"
#include "platform/types/wstr.h"
#include "sim/machine/machine.h"
#include "sim/machine/scenario_parser.h"

namespace {

// Parses the scenario text under the source name "test", reports the parser's error on failure,
// and loads the result into the shared simulated machine.
void UseWorld(const std::string& lines) {
    sim::Scenario scenario;
    std::string error;
    ASSERT_TRUE(sim::ParseScenario(lines, "test", &scenario, &error)) << error;
    sim::machine().LoadScenario(scenario);
}

// One capture interface as the tests compare it: its path, the devnode that owns it and its SPINT_
// flags. The defaulted == compares all three.
struct Member {
    std::u16string path;
    DEVINST devinst;
    DWORD flags;

    bool operator==(const Member&) const = default;
};

// The capture interfaces of a set (of one device when device is given).
std::vector<Member> CaptureMembers(HDEVINFO set, SP_DEVINFO_DATA* device = nullptr) {
    std::vector<Member> members;
    SP_DEVICE_INTERFACE_DATA interface{sizeof interface};
    // The loop ends at the first index the enumeration rejects.
    for (DWORD i = 0; SetupDiEnumDeviceInterfaces(set, device, &KSCATEGORY_CAPTURE, i, &interface); ++i) {
        // The block is 1024 bytes and its size goes to the call, while cbSize holds only the
        // 6-byte fixed part, as the header requires.
        WCHAR block[512] = {};
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block);
        detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
        // The call fills owner with the device that owns the interface, which supplies the devinst
        // for the comparison.
        SP_DEVINFO_DATA owner{sizeof owner};
        EXPECT_TRUE(SetupDiGetDeviceInterfaceDetailW(set, &interface, detail, sizeof block, nullptr, &owner));
        members.push_back({detail->DevicePath, owner.DevInst, interface.Flags});
    }
    // An end caused by any error other than ERROR_NO_MORE_ITEMS fails the test.
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    return members;
}

std::vector<Member> AllCaptureMembers() {
    // Without DIGCF_PRESENT the set also lists interfaces whose device is gone, and their flags
    // show it; the plug test relies on this.
    HDEVINFO set = SetupDiGetClassDevsW(&KSCATEGORY_CAPTURE, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
    std::vector<Member> members = CaptureMembers(set);
    SetupDiDestroyDeviceInfoList(set);
    return members;
}

class SetupLookupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Three webcams, two of them given a pid, must give exactly three capture interfaces.
        UseWorld("device webcam name=cam1\ndevice webcam name=cam2 pid=0111\ndevice webcam name=cam3 pid=0112\n");
        m_cameras = AllCaptureMembers();
        ASSERT_EQ(m_cameras.size(), 3u);
    }

    std::vector<Member> m_cameras;  // in device order, all present
};

TEST_F(SetupLookupTest, PathIsFoundInAnyLetterCase) {
    const std::u16string stored = m_cameras[1].path;
    struct Case {
        const char* name;
        std::u16string path;
        bool bFound;
    };
    const Case cases[] = {
        {"as stored", stored, true},
        {"upper case", wstr_upper(stored), true},
        {"one letter changed", wstr_upper(stored.substr(0, 5)) + stored.substr(5), true},
        {"longer", stored + u"x", false},
        {"shorter", stored.substr(0, stored.size() - 1), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh empty set, so a successful open must add exactly cam2's member,
        // with the same devinst and flags.
        HDEVINFO set = SetupDiCreateDeviceInfoList(nullptr, nullptr);
        SP_DEVICE_INTERFACE_DATA interface{sizeof interface};
        const BOOL bOpened = SetupDiOpenDeviceInterfaceW(set, c.path.c_str(), 0, &interface);
        EXPECT_EQ(bOpened != FALSE, c.bFound);
        if (c.bFound) EXPECT_EQ(CaptureMembers(set), std::vector<Member>{m_cameras[1]});
        else EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_DEVICE_INTERFACE);
        SetupDiDestroyDeviceInfoList(set);
    }
}

TEST_F(SetupLookupTest, OpeningAnInterfaceTwiceGivesOneMember) {
    HDEVINFO set = SetupDiCreateDeviceInfoList(nullptr, nullptr);
    SP_DEVICE_INTERFACE_DATA first{sizeof first};
    SP_DEVICE_INTERFACE_DATA second{sizeof second};
    ASSERT_TRUE(SetupDiOpenDeviceInterfaceW(set, m_cameras[2].path.c_str(), 0, &first));
    ASSERT_TRUE(SetupDiOpenDeviceInterfaceW(set, m_cameras[0].path.c_str(), 0, &second));
    // Reopening cam3 by its upper-case path must return the member already in the set (same
    // Reserved) and not add a third one, so the set keeps its opening order: cam3, then cam1.
    ASSERT_TRUE(SetupDiOpenDeviceInterfaceW(set, wstr_upper(m_cameras[2].path).c_str(), 0, &second));
    EXPECT_EQ(second.Reserved, first.Reserved);
    EXPECT_EQ(CaptureMembers(set), (std::vector<Member>{m_cameras[2], m_cameras[0]}));
    SetupDiDestroyDeviceInfoList(set);
}

TEST_F(SetupLookupTest, DeviceWalkGivesOnlyThatDevicesInterfaces) {
    HDEVINFO set = SetupDiGetClassDevsW(&KSCATEGORY_CAPTURE, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    for (const Member& camera : m_cameras) {
        SP_DEVINFO_DATA device{sizeof device};
        // Only DevInst is filled in, so the per-device walk must match on the devinst alone.
        device.DevInst = camera.devinst;
        EXPECT_EQ(CaptureMembers(set, &device), std::vector<Member>{camera});
    }
    SP_DEVINFO_DATA unknown{sizeof unknown};
    unknown.DevInst = 1;  // the machine's root: no capture interface
    EXPECT_TRUE(CaptureMembers(set, &unknown).empty());
    SetupDiDestroyDeviceInfoList(set);
}

// Each step changes one device; sets taken afterwards show the change, a set
// taken before keeps what it saw.
TEST_F(SetupLookupTest, PresenceFollowsPlugAndUnplug) {
    // This set is taken before any step; the final check needs it to still show all three cameras
    // as they first were.
    HDEVINFO before = SetupDiGetClassDevsW(&KSCATEGORY_CAPTURE, nullptr, nullptr, DIGCF_DEVICEINTERFACE);
    struct Step {
        const char* name;
        // The machine event that the step applies to its named device.
        bool (sim::Machine::*event)(std::string_view, std::string*);
        const char* device;
        std::vector<DWORD> flags;  // of cam1, cam2, cam3
    };
    const Step steps[] = {
        {"vanish cam2", &sim::Machine::Vanish, "cam2", {SPINT_ACTIVE, 0, SPINT_ACTIVE}},
        {"unplug cam1", &sim::Machine::Unplug, "cam1", {0, 0, SPINT_ACTIVE}},
        {"plug cam2", &sim::Machine::Plug, "cam2", {0, SPINT_ACTIVE, SPINT_ACTIVE}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_TRUE((sim::machine().*step.event)(step.device, nullptr));
        std::vector<DWORD> flags;
        for (const Member& member : AllCaptureMembers()) flags.push_back(member.flags);
        EXPECT_EQ(flags, step.flags);
        for (size_t i = 0; i < m_cameras.size(); ++i) {
            DEVINST parent = 0;
            // An interface with zero flags means its devnode is gone, so CM_Get_Parent must return
            // CR_NO_SUCH_DEVNODE; an active one must succeed.
            const CONFIGRET expected = step.flags[i] ? CR_SUCCESS : CR_NO_SUCH_DEVNODE;
            EXPECT_EQ(CM_Get_Parent(&parent, m_cameras[i].devinst, 0), expected) << i;
        }
    }
    EXPECT_EQ(CaptureMembers(before), m_cameras);
    SetupDiDestroyDeviceInfoList(before);
}

}  // namespace
