// Device identity rules: when two interface paths name one device, and the
// vendor and product IDs read from a wave device's path.
#include <gtest/gtest.h>

#include "devhub/audio/device_path_rule.h"
#include "devhub/audio/wave_device_enumeration.h"

namespace {

TEST(DevicePathRule, ComparesTheDeviceInstanceIgnoringClassAndCase) {
    struct Case {
        const char16_t* first;
        const char16_t* second;
        bool same;
    };
    const Case cases[] = {
        {u"\\\\?\\usb#vid_2f7a&pid_0b22&mi_00#6&1a2b#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global",
         u"\\\\?\\USB#VID_2F7A&PID_0B22&MI_00#6&1A2B#{6994ad04-93ef-11d0-a3cc-00a0c9223196}\\global", true},
        {u"\\\\?\\usb#vid_2f7a&pid_0b22&mi_00#6&1a2b#{x}", u"\\\\?\\usb#vid_2f7a&pid_0b22&mi_00#6&1a2c#{x}", false},
        {u"\\\\?\\usb#vid_2f7a&pid_0b22#{x}#{y}", u"\\\\?\\usb#vid_2f7a&pid_0b22#{z}", true},  // the first "#{"
        {u"\\\\?\\usb#vid_2f7a&pid_0b22", u"\\\\?\\usb#vid_2f7a&pid_0b22", false},          // no "#{": nothing matches
        {u"#{a}", u"#{b}", true},
        {u"", u"", false},
        {nullptr, u"#{a}", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsSameDevicePath(c.first, c.second), c.same);
        EXPECT_EQ(IsSameDevicePath(c.second, c.first), c.same);
    }
}

TEST(WaveDevicePath, GivesVendorAndProductIds) {
    struct Case {
        const char16_t* path;
        LONG vendor;
        LONG product;
    };
    constexpr LONG kBefore = 77;  // what the record held
    const Case cases[] = {
        {u"\\\\?\\usb#vid_2f7a&pid_0b22&mi_00#6&1a2b#{65e8773d}", 0x2F7A, 0x0B22},
        {u"\\\\?\\USB#VID_2F7A&PID_0A1B&MI_00#6", 0x2F7A, 0x0A1B},    // upper case: lower-cased first
        {u"\\\\?\\usb#vid_2f7a&pid_0b22", 0x2F7A, kBefore},           // no '&' after the product: kept
        {u"\\\\?\\usb#pid_0b22&x", kBefore, kBefore},                 // no vendor key: both kept
        {u"\\\\?\\hdaudio#func_01&ven_14f1&dev_5043&subsys_1", 0x14F1, 0x5043},
        {u"\\\\?\\root#media#0000#{x}", 1, 1},                        // neither USB nor PCI
        {u"\\\\?\\usb#vid_12345&pid_9&x", 0x1234, 9},                 // four characters at most
        {u"\\\\?\\usb#vid_&pid_zz&x", 0, 0},                          // no digit: 0
        {u"\\\\?\\usb#vid_:?*&pid_0b22&x", 0xAFA, 0x0B22},            // '*'..'?' count as their low bits
        {u"", 1, 1},
    };
    for (const Case& c : cases) {
        LONG vendor = kBefore;
        LONG product = kBefore;
        ParseVendorProduct(c.path, &vendor, &product);
        EXPECT_EQ(vendor, c.vendor) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
        EXPECT_EQ(product, c.product) << std::string(c.path, c.path + std::char_traits<char16_t>::length(c.path));
    }
}

TEST(WaveDevicePath, FieldsKeepWhatFitsAndAreTerminated) {
    WCHAR field[5];
    CopyToField(u"abcdefgh", field, 5);
    EXPECT_EQ(std::u16string(field), u"abcd");
    CopyToField(u"ab", field, 5);
    EXPECT_EQ(std::u16string(field), u"ab");
}

}  // namespace
