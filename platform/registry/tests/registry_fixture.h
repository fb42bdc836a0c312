// A scratch key for registry tests, emptied before and after each test, and
// small helpers to write and read values as raw bytes.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "platform/registry/registry.h"
#include "platform/types/wstr.h"

class RegistryTest : public ::testing::Test {
protected:
    static constexpr const WCHAR* kScratch = u"Software\\PlatformRegistryTest";

    void SetUp() override {
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
        ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &m_root,
                                  nullptr),
                  ERROR_SUCCESS);
    }
    void TearDown() override {
        RegCloseKey(m_root);
        RegDeleteTreeW(HKEY_CURRENT_USER, kScratch);
    }

    HKEY create(const WCHAR* path, REGSAM access = KEY_ALL_ACCESS, DWORD* disposition = nullptr) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(m_root, path, 0, nullptr, 0, access, nullptr, &key, disposition), ERROR_SUCCESS);
        return key;
    }

    static LSTATUS set(HKEY key, const WCHAR* name, DWORD type, const std::vector<BYTE>& data) {
        return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
    }

    // The bytes of a wide string, with or without its terminator.
    static std::vector<BYTE> wide_bytes(wstring16_view text, bool terminated) {
        const auto* p = reinterpret_cast<const BYTE*>(text.data());
        std::vector<BYTE> bytes(p, p + text.size() * sizeof(WCHAR));
        if (terminated) bytes.insert(bytes.end(), sizeof(WCHAR), 0);
        return bytes;
    }

    // Reads a value whole, sizing the buffer with a size-only query first.
    static std::vector<BYTE> read(HKEY key, const WCHAR* name, DWORD* type = nullptr) {
        DWORD size = 0;
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, nullptr, &size), ERROR_SUCCESS);
        std::vector<BYTE> data(size);
        EXPECT_EQ(RegQueryValueExW(key, name, nullptr, type, data.data(), &size), ERROR_SUCCESS);
        EXPECT_EQ(size, data.size());
        return data;
    }

    HKEY m_root = nullptr;
};
