// Registry values: every type stored as written, size queries, short
// buffers, names ignoring case, multi-strings, deletion and enumeration.
#include <cstring>
#include <string>

#include "platform/registry/tests/registry_fixture.h"

namespace {

using RegistryValues = RegistryTest;

// Holds one value to write and expect back: a label for failure messages, the value name, its type
// and its raw bytes.
struct TypedCase {
    const char* label;
    const WCHAR* name;
    DWORD type;
    std::vector<BYTE> data;
};

// Types are not checked against data. An unterminated or odd-sized string and a two-byte DWORD
// must come back byte for byte with the stored type. So must an empty REG_NONE and the default
// value named by an empty string.
TEST_F(RegistryValues, EveryTypeReadsBackExactlyAsWritten) {
    const TypedCase cases[] = {
        {"terminated string", u"FriendlyName", REG_SZ, wide_bytes(u"MX7700 Camera", true)},
        {"unterminated string", u"Raw", REG_SZ, wide_bytes(u"MX7700", false)},
        {"odd-sized string", u"Odd", REG_SZ, {'A', 0, 'B'}},
        {"expand string", u"DiagPath", REG_EXPAND_SZ, wide_bytes(u"%TEMP%\\logs", true)},
        {"multi string", u"PelloraExclDevs", REG_MULTI_SZ, wide_bytes(wstring16(u"a\0bc\0", 5), true)},
        {"dword", u"PelloraOEMType", REG_DWORD, {7, 0, 0, 0}},
        {"short dword", u"Short", REG_DWORD, {7, 0}},
        {"qword", u"Big", REG_QWORD, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"binary", u"Blob", REG_BINARY, {0, 0xFF, 0x10}},
        {"empty none", u"Marker", REG_NONE, {}},
        {"default value", u"", REG_SZ, wide_bytes(u"default", true)},
    };
    for (const auto& c : cases) ASSERT_EQ(set(m_root, c.name, c.type, c.data), ERROR_SUCCESS) << c.label;
    for (const auto& c : cases) {
        // Both outputs are seeded with a value no case uses, so the checks prove that the
        // size-only query wrote both the type and the size.
        DWORD type = 0xDEAD;
        DWORD size = 0xDEAD;
        EXPECT_EQ(RegQueryValueExW(m_root, c.name, nullptr, &type, nullptr, &size), ERROR_SUCCESS) << c.label;
        EXPECT_EQ(size, c.data.size()) << c.label;
        EXPECT_EQ(type, c.type) << c.label;
        EXPECT_EQ(read(m_root, c.name), c.data) << c.label;
    }
}

// Null and empty names both reach the default value. It is set through null, read and deleted
// through the empty name, and then missing again through null.
TEST_F(RegistryValues, NullNameIsTheDefaultValue) {
    ASSERT_EQ(set(m_root, nullptr, REG_DWORD, {9, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(read(m_root, u""), (std::vector<BYTE>{9, 0, 0, 0}));
    EXPECT_EQ(RegDeleteValueW(m_root, u""), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(m_root, nullptr, nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
}

// A 6-character string with its terminator is 14 bytes. Capacities 0 and 13 give ERROR_MORE_DATA
// and leave the first byte at 0xAB. Capacities 14 and 40 succeed and leave the byte just past the
// data untouched. Every case reports size 14 and type REG_SZ.
TEST_F(RegistryValues, ShortBufferAnswersMoreDataWithNeededSizeAndIsLeftAlone) {
    const auto text = wide_bytes(u"MX7700", true);  // 14 bytes.
    ASSERT_EQ(set(m_root, u"Name", REG_SZ, text), ERROR_SUCCESS);
    struct {
        DWORD capacity;
        LSTATUS status;
    } const cases[] = {{0, ERROR_MORE_DATA}, {13, ERROR_MORE_DATA}, {14, ERROR_SUCCESS}, {40, ERROR_SUCCESS}};
    for (const auto& c : cases) {
        std::vector<BYTE> buffer(40, 0xAB);
        DWORD size = c.capacity;
        DWORD type = 0;
        EXPECT_EQ(RegQueryValueExW(m_root, u"Name", nullptr, &type, buffer.data(), &size), c.status) << c.capacity;
        EXPECT_EQ(size, text.size()) << c.capacity;
        EXPECT_EQ(type, REG_SZ) << c.capacity;
        const size_t untouched = c.status == ERROR_MORE_DATA ? 0 : text.size();
        EXPECT_EQ(buffer[untouched], 0xAB) << c.capacity;
    }
}

TEST_F(RegistryValues, QueryArgumentsAndMissingValues) {
    ASSERT_EQ(set(m_root, u"Present", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    BYTE buffer[4];
    DWORD type = 0;
    // A data buffer without a size pointer is rejected, while asking for the type alone, with
    // neither data nor size, is allowed.
    EXPECT_EQ(RegQueryValueExW(m_root, u"Present", nullptr, nullptr, buffer, nullptr), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegQueryValueExW(m_root, u"Present", nullptr, &type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(type, REG_DWORD);
    DWORD size = sizeof(buffer);
    EXPECT_EQ(RegQueryValueExW(m_root, u"Absent", nullptr, nullptr, buffer, &size), ERROR_FILE_NOT_FOUND);
    // A null data pointer is rejected only when paired with a nonzero size.
    EXPECT_EQ(RegSetValueExW(m_root, u"Bad", 0, REG_BINARY, nullptr, 4), ERROR_INVALID_PARAMETER);
}

// A second set in a different case replaces the type and data of the same value rather than adding
// one. Enumeration ends at index 1, so only one value exists.
TEST_F(RegistryValues, NamesMatchIgnoringCaseAndRewritingReplacesTypeAndData) {
    ASSERT_EQ(set(m_root, u"PelloraNoEnum", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(set(m_root, u"PELLORANOENUM", REG_BINARY, {5}), ERROR_SUCCESS);
    DWORD type = 0;
    EXPECT_EQ(read(m_root, u"pelloranoenum", &type), (std::vector<BYTE>{5}));
    EXPECT_EQ(type, REG_BINARY);

    WCHAR name[32];
    DWORD count = 32;
    EXPECT_EQ(RegEnumValueW(m_root, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(wstring16(name), u"PelloraNoEnum");  // First spelling kept, only one value.
    count = 32;
    EXPECT_EQ(RegEnumValueW(m_root, 1, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

TEST_F(RegistryValues, MultiStringKeepsEveryElementAndBothTerminators) {
    // The 37 characters are two 17-character elements, each with its terminator, then the empty
    // string that ends the list. They are written without an extra terminator, so exactly these 74
    // bytes are stored.
    const wstring16 elements(u"vid_2f7a&pid_0b21\0vid_2f7a&pid_0b22\0\0", 37);
    ASSERT_EQ(set(m_root, u"PelloraExclDevs", REG_MULTI_SZ, wide_bytes(elements, false)), ERROR_SUCCESS);
    DWORD type = 0;
    const auto bytes = read(m_root, u"PelloraExclDevs", &type);
    EXPECT_EQ(type, REG_MULTI_SZ);
    ASSERT_EQ(bytes.size() % sizeof(WCHAR), 0u);
    wstring16 read_back(bytes.size() / sizeof(WCHAR), u'\0');
    std::memcpy(read_back.data(), bytes.data(), bytes.size());
    std::vector<wstring16> parts;
    // Each element starts just after the previous terminator, and the walk stops at the empty
    // string that closes the list.
    for (size_t pos = 0; pos < read_back.size() && read_back[pos] != 0; pos = read_back.find(u'\0', pos) + 1)
        parts.emplace_back(read_back.c_str() + pos);
    EXPECT_EQ(parts, (std::vector<wstring16>{u"vid_2f7a&pid_0b21", u"vid_2f7a&pid_0b22"}));
    // The last two characters are the second element's terminator and the list's closing
    // terminator.
    EXPECT_EQ(read_back.substr(read_back.size() - 2), wstring16(2, u'\0'));
}

// Deletion matches the name without case. The second delete and the query both fail, and the other
// value keeps its data.
TEST_F(RegistryValues, DeleteValueRemovesOnlyThatValue) {
    ASSERT_EQ(set(m_root, u"Keep", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(set(m_root, u"Drop", REG_DWORD, {2, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(m_root, u"DROP"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(m_root, u"Drop"), ERROR_FILE_NOT_FOUND);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(m_root, u"Drop", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(read(m_root, u"Keep"), (std::vector<BYTE>{1, 0, 0, 0}));
}

// Values enumerate in the order they were first written, not sorted by name: Zeta, Alpha, Mid. The
// empty binary value reports size 0.
TEST_F(RegistryValues, EnumListsValuesInWriteOrderWithTypeAndData) {
    ASSERT_EQ(set(m_root, u"Zeta", REG_DWORD, {3, 0, 0, 0}), ERROR_SUCCESS);
    ASSERT_EQ(set(m_root, u"Alpha", REG_SZ, wide_bytes(u"a", true)), ERROR_SUCCESS);
    ASSERT_EQ(set(m_root, u"Mid", REG_BINARY, {}), ERROR_SUCCESS);
    const TypedCase expected[] = {
        {"first", u"Zeta", REG_DWORD, {3, 0, 0, 0}},
        {"second", u"Alpha", REG_SZ, wide_bytes(u"a", true)},
        {"third", u"Mid", REG_BINARY, {}},
    };
    DWORD index = 0;
    for (const auto& e : expected) {
        WCHAR name[16];
        DWORD count = 16;
        DWORD type = 0;
        std::vector<BYTE> data(16);
        DWORD size = 16;
        ASSERT_EQ(RegEnumValueW(m_root, index++, name, &count, nullptr, &type, data.data(), &size), ERROR_SUCCESS)
            << e.label;
        EXPECT_EQ(wstring16(name), e.name) << e.label;
        EXPECT_EQ(count, wstr_len(e.name)) << e.label;
        EXPECT_EQ(type, e.type) << e.label;
        // On success the size holds the byte count written, so the buffer is cut to it before
        // comparing.
        data.resize(size);
        EXPECT_EQ(data, e.data) << e.label;
    }
    WCHAR name[16];
    DWORD count = 16;
    EXPECT_EQ(RegEnumValueW(m_root, index, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
}

// "Name" is 4 characters, so a count of 4 has no room for the terminator. With room for the name
// but a 2-byte data buffer, the call answers ERROR_MORE_DATA and sets the size to 3. With null
// data it succeeds and reports only the size.
TEST_F(RegistryValues, EnumReportsShortNameAndDataBuffers) {
    ASSERT_EQ(set(m_root, u"Name", REG_BINARY, {1, 2, 3}), ERROR_SUCCESS);
    WCHAR name[8];
    DWORD count = 4;  // No room for the terminator.
    EXPECT_EQ(RegEnumValueW(m_root, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    count = 8;
    BYTE data[2];
    DWORD size = sizeof(data);
    EXPECT_EQ(RegEnumValueW(m_root, 0, name, &count, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 3u);
    count = 8;
    size = 0;
    EXPECT_EQ(RegEnumValueW(m_root, 0, name, &count, nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(size, 3u);
}

}  // namespace
