// The wave queries that tie endpoints to USB devices, against drivers that
// misbehave: sizes beyond the buffer, strings without an end, failures.
#include <gmock/gmock.h>

#include <cstring>
#include <string>
#include <vector>

#include "checkup/audio_endpoint_lookup.h"

namespace {

struct FakeWaveDevice {
    std::u16string id;
    std::u16string path;
    ULONG reported_id_size = 0;    // 0: the true size
    ULONG reported_path_size = 0;
    bool terminate = true;         // whether the driver writes a terminator
    bool size_query_fails = false;
};

// The driver of the test's devices; it never writes past the size it is given.
std::vector<FakeWaveDevice> g_devices;
DWORD_PTR g_largest_buffer_given = 0;

UINT FakeNumDevs() { return static_cast<UINT>(g_devices.size()); }

MMRESULT FakeMessage(UINT device, UINT message, DWORD_PTR dw1, DWORD_PTR dw2) {
    if (device >= g_devices.size()) return MMSYSERR_BADDEVICEID;
    const FakeWaveDevice& d = g_devices[device];
    const bool id = message == DRV_QUERYFUNCTIONINSTANCEID || message == DRV_QUERYFUNCTIONINSTANCEIDSIZE;
    const std::u16string& text = id ? d.id : d.path;
    const ULONG reported = id ? d.reported_id_size : d.reported_path_size;
    if (message == DRV_QUERYFUNCTIONINSTANCEIDSIZE || message == DRV_QUERYDEVICEINTERFACESIZE) {
        if (d.size_query_fails) return MMSYSERR_NOTSUPPORTED;
        *reinterpret_cast<ULONG*>(dw1) = reported ? reported : ULONG((text.size() + 1) * 2);
        return MMSYSERR_NOERROR;
    }
    g_largest_buffer_given = std::max(g_largest_buffer_given, dw2);
    const size_t units = std::min<size_t>(dw2 / 2, text.size() + (d.terminate ? 1 : 0));
    std::u16string written = text + u'\0';
    std::memcpy(reinterpret_cast<void*>(dw1), written.data(), std::min(units, written.size()) * 2);
    return MMSYSERR_NOERROR;
}

const WaveFamily kFakeFamily{&FakeNumDevs, &FakeMessage};

const std::u16string kId = u"{0.0.1.00000000}.{aaaaaaaa-0000-4000-8000-000000000001}";
const std::u16string kUsbPath =
    u"\\\\?\\usb#vid_2f7a&pid_0b22&mi_00#6&1a2b3c4d&0&0000#{6994ad04-93ef-11d0-a3cc-00a0c9223196}\\global";

class WaveQueryTest : public ::testing::Test {
protected:
    void TearDown() override {
        g_devices.clear();
        g_largest_buffer_given = 0;
    }
};

TEST_F(WaveQueryTest, UsbIdsAreScannedFromThePathsStart) {
    struct Case {
        const char16_t* path;
        bool scanned;
        WORD vid, pid;
    };
    const Case cases[] = {
        {u"\\\\?\\usb#vid_2f7a&pid_0b22&mi_00#6&1a#{guid}\\global", true, 0x2F7A, 0x0B22},
        {u"\\\\?\\usb#vid_2F7A&pid_0B22", true, 0x2F7A, 0x0B22},
        {u"\\\\?\\usb#vid_2f7a&pid_b2#x", true, 0x2F7A, 0x00B2},        // fewer digits convert too
        {u"\\\\?\\usb#vid_2f7a0&pid_0b22", false, 0, 0},                 // a fifth digit breaks the pattern
        {u"\\\\?\\hdaudio#func_01&ven_14f1&dev_5043", false, 0, 0},      // not USB
        {u"\\\\?\\USB#VID_2F7A&PID_0B22", false, 0, 0},                  // the pattern is lower case
        {u"\\\\?\\usb#vid_&pid_0b22", false, 0, 0},
        {u"", false, 0, 0},
    };
    for (const Case& c : cases) {
        WORD vid = 0, pid = 0;
        EXPECT_EQ(ScanUsbIds(c.path, &vid, &pid), c.scanned);
        EXPECT_EQ(vid, c.vid);
        EXPECT_EQ(pid, c.pid);
    }
}

TEST_F(WaveQueryTest, TheMatchingDeviceByIdIgnoringCaseGivesTheProductId) {
    g_devices = {{u"{0.0.1.00000000}.{other}", kUsbPath},
                 {u"{0.0.1.00000000}.{AAAAAAAA-0000-4000-8000-000000000001}",
                  u"\\\\?\\usb#vid_2f7a&pid_0b99#x"},
                 {kId, kUsbPath}};
    EXPECT_EQ(ProductIdOfEndpoint(kFakeFamily, kId), 0x0B99);  // the first device with the ID wins
    g_devices = {{kId, u"\\\\?\\hdaudio#func_01&ven_14f1&dev_5043"}, {kId, kUsbPath}};
    EXPECT_EQ(ProductIdOfEndpoint(kFakeFamily, kId), 0x0B22);  // a path that does not scan: the next one
    g_devices = {{kId, u"\\\\?\\root#media#0000"}};
    EXPECT_EQ(ProductIdOfEndpoint(kFakeFamily, kId), 0);
}

TEST_F(WaveQueryTest, SizesBeyondTheBufferAreCutAndStringsAlwaysEnd) {
    // A path of 1,200 characters reported at its full size, and one the
    // driver leaves unterminated: neither is written past 1,024 characters.
    const std::u16string long_path = kUsbPath + std::u16string(1200 - kUsbPath.size(), u'x');
    g_devices = {{kId, long_path, 0, 0, true}, {kId, kUsbPath, 0, 100000, false}};
    EXPECT_EQ(ProductIdOfEndpoint(kFakeFamily, kId), 0x0B22);
    EXPECT_LE(g_largest_buffer_given, kWaveQueryChars * sizeof(WCHAR));
    g_devices = {{kId + std::u16string(2000, u'y'), kUsbPath, 0, 0, false}};
    EXPECT_EQ(ProductIdOfEndpoint(kFakeFamily, kId), 0);
    EXPECT_LE(g_largest_buffer_given, kWaveQueryChars * sizeof(WCHAR));
}

TEST_F(WaveQueryTest, ADeviceWhoseSizeCannotBeAskedIsSkipped) {
    g_devices = {{kId, u"\\\\?\\usb#vid_2f7a&pid_0b99#x", 0, 0, true, true}, {kId, kUsbPath}};
    EXPECT_EQ(ProductIdOfEndpoint(kFakeFamily, kId), 0x0B22);
}

}  // namespace
