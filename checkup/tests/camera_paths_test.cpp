// Product IDs in the two kinds of device path.
#include "checkup/camera_paths.h"

#include <gtest/gtest.h>

namespace {

struct PathCase {
    const char16_t* path;
    ULONG nListPid;
    ULONG nDevicePathPid;
};

TEST(CameraPaths, ProductIdsAsEachSearchReadsThem) {
    const PathCase cases[] = {
        {u"\\\\?\\usb#vid_2f7a&pid_0b21&mi_00#6&1a2b#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global", 0x0B21, 0x0B21},
        {u"\\\\?\\usb#vid_2f7a&pid_0b24#x", 0x0B24, 0x0B24},
        // The vendor field is not compared by the device-path reading.
        {u"\\\\?\\usb#vid_1e4e&pid_0110&mi_00#7", 0x0110, 0x0110},
        {u"pid_0b21&vid_2f7a", 0, 0},                         // "pid_" at the start counts as none
        {u"\\\\?\\usb#vid_2f7a&pid_#x", 0, 0},                // no digits
        {u"\\\\?\\usb#vid_2f7a&pid_0b2", 0x0B2, 0x0B2},       // fewer digits are read as they are
        {u"\\\\?\\usb#vid_2f7a&pid_0b21ff", 0x0B21, 0x0B21},  // four digits at most
        {u"\\\\?\\hid#vid_2f7a&pid_0b21#x", 0x0B21, 0},       // not a USB path
        {u"\\\\?\\usb#vid_2f7a#pid_0b21", 0x0B21, 0},         // not "&pid_"
        {u"\\\\?\\usb#vid_zz7a&pid_0b21", 0x0B21, 0},         // the vendor does not convert
        {u"", 0, 0},
    };
    for (const PathCase& c : cases) {
        EXPECT_EQ(ProductIdInListPath(c.path), c.nListPid) << to_utf8(c.path);
        EXPECT_EQ(ProductIdInDevicePath(c.path), c.nDevicePathPid) << to_utf8(c.path);
    }
}

}  // namespace
