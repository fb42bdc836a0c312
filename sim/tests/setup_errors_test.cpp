// The setup calls' failures: the two-step detail call, walks that end, and
// handles or records the caller got wrong.
#include <gtest/gtest.h>

#include "sim/tests/world_fixture.h"

namespace {

// Each test starts from a set of present capture interfaces that is already open, with its first
// interface record already filled.
class SetupErrors : public ::testing::Test {
protected:
    void SetUp() override {
        set_ = SetupDiGetClassDevsW(&KSCATEGORY_CAPTURE, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
        ASSERT_NE(set_, INVALID_HANDLE_VALUE);
        // This fails the fixture if the default world has no capture interface, so every test
        // below can use interface_ at index 0.
        ASSERT_TRUE(SetupDiEnumDeviceInterfaces(set_, nullptr, &KSCATEGORY_CAPTURE, 0, &interface_));
    }
    void TearDown() override { SetupDiDestroyDeviceInfoList(set_); }

    // TearDown destroys this set after every test, including tests that fail.
    HDEVINFO set_ = nullptr;
    // cbSize must be the record's own size, or the enumeration refuses the record (see
    // RecordsWithAWrongSizeAreRefused).
    SP_DEVICE_INTERFACE_DATA interface_{sizeof(SP_DEVICE_INTERFACE_DATA)};
};

TEST_F(SetupErrors, DetailCallNeedsTheReportedSizeAndTheFixedPartSize) {
    DWORD needed = 0;
    // First of the two steps: with no buffer, the call fails but still reports the byte count it
    // needs in needed.
    ASSERT_FALSE(SetupDiGetDeviceInterfaceDetailW(set_, &interface_, nullptr, 0, &needed, nullptr));
    ASSERT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
    // Whole max_align_t elements keep the struct aligned, and the +1 rounds up. For example,
    // needed 150 with a 16-byte element gives 10 elements, which is 160 bytes.
    std::vector<std::max_align_t> block(needed / sizeof(std::max_align_t) + 1);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(block.data());
    struct Case {
        const char* name;
        DWORD cb_size;
        DWORD buffer_size;
        DWORD error;  // 0: succeeds
    };
    // Order matters: the successful "exact" case comes last, so it leaves the path in the block
    // for the check after the loop.
    const Case cases[] = {
        {"cbSize of the whole block", needed, needed, ERROR_INVALID_USER_BUFFER},
        {"cbSize 8 (unpacked)", 8, needed, ERROR_INVALID_USER_BUFFER},
        {"one byte short", 6, needed - 1, ERROR_INSUFFICIENT_BUFFER},
        {"exact", 6, needed, 0},
    };
    for (const Case& c : cases) {
        detail->cbSize = c.cb_size;
        BOOL ok = SetupDiGetDeviceInterfaceDetailW(set_, &interface_, detail, c.buffer_size, nullptr, nullptr);
        EXPECT_EQ(ok, c.error == 0) << c.name;
        // The last error is only checked on failure, because a success is not required to set it.
        if (c.error) {
            EXPECT_EQ(GetLastError(), c.error) << c.name;
        }
    }
    WCHAR* path = detail->DevicePath;
    // The reported size is a 4-byte cbSize plus the path in UTF-16 with its terminator. For
    // example, a 70-character path needs 4 + 71 × 2 = 146 bytes.
    EXPECT_EQ(needed, 4 + (std::u16string(path).size() + 1) * 2);
}

TEST_F(SetupErrors, WalksEndWithNoMoreItems) {
    SP_DEVICE_INTERFACE_DATA past{sizeof past};
    // Index 4 is one past the four capture interfaces the default world lists.
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set_, nullptr, &KSCATEGORY_CAPTURE, 4, &past));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set_, nullptr, &KSCATEGORY_RENDER, 0, &past))
        << "a set holds only the class it was opened for";
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
    SP_DEVINFO_DATA device{sizeof device};
    // The same end-of-walk error applies to device records.
    EXPECT_FALSE(SetupDiEnumDeviceInfo(set_, 4, &device));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_ITEMS);
}

TEST_F(SetupErrors, RecordsWithAWrongSizeAreRefused) {
    SP_DEVICE_INTERFACE_DATA bad_interface{sizeof(SP_DEVICE_INTERFACE_DATA) + 4};
    EXPECT_FALSE(SetupDiEnumDeviceInterfaces(set_, nullptr, &KSCATEGORY_CAPTURE, 0, &bad_interface));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
    SP_DEVINFO_DATA bad_device{4};
    EXPECT_FALSE(SetupDiEnumDeviceInfo(set_, 0, &bad_device));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
    DWORD type = 0;
    // The wrong-sized device record is refused here too, before the property itself is looked at.
    EXPECT_FALSE(SetupDiGetDeviceRegistryPropertyW(set_, &bad_device, SPDRP_MFG, &type, nullptr, 0, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_USER_BUFFER);
}

TEST_F(SetupErrors, DestroyedOrUnknownSetsAreInvalidHandles) {
    HDEVINFO other = SetupDiCreateDeviceInfoList(nullptr, nullptr);
    ASSERT_TRUE(SetupDiDestroyDeviceInfoList(other));
    SP_DEVINFO_DATA device{sizeof device};
    // Both a set that was destroyed and a value that was never handed out count as invalid.
    // Destroying either one again also fails.
    for (HDEVINFO handle : {other, reinterpret_cast<HDEVINFO>(0x1234)}) {
        EXPECT_FALSE(SetupDiEnumDeviceInfo(handle, 0, &device));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(SetupDiDestroyDeviceInfoList(handle));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
}

TEST_F(SetupErrors, ClassSetNeedsAClass) {
    // A null class without DIGCF_ALLCLASSES is refused.
    EXPECT_EQ(SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE),
              INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(SetupErrors, OpeningAnUnknownInterfacePathFails) {
    SP_DEVICE_INTERFACE_DATA opened{sizeof opened};
    // This path names no interface in the world, so opening it fails rather than creating an
    // entry.
    EXPECT_FALSE(SetupDiOpenDeviceInterfaceW(set_, u"\\\\?\\usb#vid_0000&pid_0000#x#{00000000-0000-0000-0000-000000000000}",
                                             0, &opened));
    EXPECT_EQ(GetLastError(), ERROR_NO_SUCH_DEVICE_INTERFACE);
}

TEST_F(SetupErrors, MissingDriverKeyValueIsFileNotFound) {
    SP_DEVINFO_DATA device{sizeof device};
    ASSERT_TRUE(SetupDiEnumDeviceInfo(set_, 0, &device));
    HKEY key = SetupDiOpenDevRegKey(set_, &device, DICS_FLAG_GLOBAL, 0, DIREG_DRV, KEY_QUERY_VALUE);
    ASSERT_NE(key, reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
    DWORD size = 0;
    // The driver key exists, but this value is absent from it, so the registry answers
    // ERROR_FILE_NOT_FOUND.
    EXPECT_EQ(RegQueryValueExW(key, u"PelloraExclDevs", nullptr, nullptr, nullptr, &size), LSTATUS(ERROR_FILE_NOT_FOUND));
    RegCloseKey(key);
    // 0x77 is neither DIREG_DRV nor DIREG_DEV, so the key type is rejected with
    // ERROR_INVALID_PARAMETER.
    EXPECT_EQ(SetupDiOpenDevRegKey(set_, &device, DICS_FLAG_GLOBAL, 0, 0x77, KEY_QUERY_VALUE),
              reinterpret_cast<HKEY>(INVALID_HANDLE_VALUE));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
