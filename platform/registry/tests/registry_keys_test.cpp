// Registry keys: create/open paths, case, deletion, enumeration and handles.
#include <set>
#include <string>

#include "platform/registry/tests/registry_fixture.h"

namespace {

using RegistryKeys = RegistryTest;

// Creating a three-level path under the scratch key also makes the missing Enum and USB keys,
// which is why the later open of the middle path succeeds.
TEST_F(RegistryKeys, CreateMakesIntermediateKeysAndReportsDisposition) {
    DWORD disposition = 0;
    HKEY key = create(u"Enum\\USB\\VID_2F7A", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    RegCloseKey(key);
    // The same path in a different case reaches the key made above rather than making a sibling,
    // so the disposition flips to REG_OPENED_EXISTING_KEY.
    key = create(u"enum\\usb\\vid_2f7a", KEY_ALL_ACCESS, &disposition);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);
    RegCloseKey(key);

    HKEY middle = nullptr;
    EXPECT_EQ(RegOpenKeyExW(m_root, u"Enum\\USB", 0, KEY_READ, &middle), ERROR_SUCCESS);
    RegCloseKey(middle);
}

// Path matching ignores case, doubled separators and a trailing separator, but it does not accept
// a prefix of a name as a match.
TEST_F(RegistryKeys, OpenMatchesPathIgnoringCaseAndStraySeparators) {
    RegCloseKey(create(u"Control\\Class\\{6994AD05-93EF-11D0-A3CC-00A0C9223196}"));
    const WCHAR* found[] = {
        u"control\\CLASS\\{6994ad05-93ef-11d0-a3cc-00a0c9223196}",
        u"Control\\\\Class\\{6994AD05-93EF-11D0-A3CC-00A0C9223196}\\",
    };
    for (const WCHAR* path : found) {
        HKEY key = nullptr;
        EXPECT_EQ(RegOpenKeyExW(m_root, path, 0, KEY_READ, &key), ERROR_SUCCESS) << to_utf8(path);
        EXPECT_NE(key, nullptr);
        RegCloseKey(key);
    }
    // Each path fails for a different reason: a truncated last name, a different last name, and a
    // first element that does not exist.
    const WCHAR* missing[] = {u"Control\\Clas", u"Control\\Class\\{6994AD05}", u"Nothing\\Class"};
    for (const WCHAR* path : missing) {
        // The handle is seeded with a non-null value, so the check below proves that a failed open
        // writes null instead of leaving the handle as it was.
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegOpenKeyExW(m_root, path, 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND) << to_utf8(path);
        EXPECT_EQ(key, nullptr);
    }
}

// Each predefined root holds its own tree. A key made under the scratch path of HKEY_CURRENT_USER
// is not visible under the same path of HKEY_LOCAL_MACHINE. The fixture only clears the
// HKEY_CURRENT_USER scratch key, so this test deletes its HKEY_LOCAL_MACHINE copy itself.
TEST_F(RegistryKeys, RootsAreSeparateTrees) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kScratch, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(create(u"OnlyInCurrentUser"));
    HKEY other = nullptr;
    EXPECT_EQ(RegOpenKeyExW(key, u"OnlyInCurrentUser", 0, KEY_READ, &other), ERROR_FILE_NOT_FOUND);
    RegCloseKey(key);
    EXPECT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, kScratch), ERROR_SUCCESS);
}

// RegDeleteKeyW refuses a key that still has subkeys with ERROR_ACCESS_DENIED. It matches the path
// without case and answers ERROR_FILE_NOT_FOUND to a second delete. An empty sub-key path is
// rejected with ERROR_INVALID_PARAMETER.
TEST_F(RegistryKeys, DeleteKeyRemovesOnlyLeafKeys) {
    RegCloseKey(create(u"Parent\\Child"));
    EXPECT_EQ(RegDeleteKeyW(m_root, u"Parent"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteKeyW(m_root, u"PARENT\\child"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(m_root, u"Parent\\Child"), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteKeyW(m_root, u"Parent"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteKeyW(m_root, u""), ERROR_INVALID_PARAMETER);
}

TEST_F(RegistryKeys, DeleteTreeRemovesSubtreeAndStrandsItsHandles) {
    HKEY deep = create(u"Tree\\A\\B");
    ASSERT_EQ(set(deep, u"Value", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    // The lower-case name still matches "Tree", and the whole subtree goes even though a handle to
    // its deepest key is still open.
    EXPECT_EQ(RegDeleteTreeW(m_root, u"tree"), ERROR_SUCCESS);

    // The old handle stays a valid handle, but its key is gone.
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(deep, u"Value", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
    EXPECT_EQ(set(deep, u"Value", REG_DWORD, {2, 0, 0, 0}), ERROR_KEY_DELETED);
    HKEY key = nullptr;
    // Creating a subkey below the deleted key fails the same way, so nothing can be attached under
    // a key that has left the tree.
    EXPECT_EQ(RegCreateKeyExW(deep, u"C", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_KEY_DELETED);
    EXPECT_EQ(RegCloseKey(deep), ERROR_SUCCESS);

    // A key of the same name created later starts empty.
    HKEY again = create(u"Tree\\A\\B");
    EXPECT_EQ(RegQueryValueExW(again, u"Value", nullptr, nullptr, nullptr, &size), ERROR_FILE_NOT_FOUND);
    RegCloseKey(again);
    // Deleting a tree that does not exist reports ERROR_FILE_NOT_FOUND rather than succeeding
    // quietly.
    EXPECT_EQ(RegDeleteTreeW(m_root, u"NoSuchTree"), ERROR_FILE_NOT_FOUND);
}

// With a null sub-key, RegDeleteTreeW clears the subkeys and values of the key the handle names.
// The handle stays usable for writes afterwards.
TEST_F(RegistryKeys, DeleteTreeWithoutSubKeyEmptiesTheKeyButKeepsIt) {
    RegCloseKey(create(u"Child"));
    ASSERT_EQ(set(m_root, u"Value", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(m_root, nullptr), ERROR_SUCCESS);
    WCHAR name[16];
    DWORD count = 16;
    EXPECT_EQ(RegEnumKeyExW(m_root, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    EXPECT_EQ(RegEnumValueW(m_root, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_NO_MORE_ITEMS);
    ASSERT_EQ(set(m_root, u"StillUsable", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
}

// Subkeys come back ordered without regard to case, but each keeps the spelling it was created
// with: digits first, then Alpha, beta, GAMMA. The grandchild sits one level down, so it is not
// listed here.
TEST_F(RegistryKeys, EnumListsSubKeysInCaseInsensitiveOrderWithTheirOwnSpelling) {
    for (const WCHAR* name : {u"0001", u"beta", u"Alpha", u"0000", u"GAMMA"}) RegCloseKey(create(name));
    RegCloseKey(create(u"beta\\grandchild"));  // Not listed at this level.
    std::vector<std::string> names;
    WCHAR name[32];
    DWORD index = 0;
    for (;; ++index) {
        DWORD count = 32;
        // The count is reset to the buffer size before each call because a successful call
        // overwrites it with the name's length without the terminator, as the next check shows.
        const LSTATUS status = RegEnumKeyExW(m_root, index, name, &count, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS) break;
        ASSERT_EQ(status, ERROR_SUCCESS);
        EXPECT_EQ(count, wstr_len(name));
        names.push_back(to_utf8(name));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"0000", "0001", "Alpha", "beta", "GAMMA"}));
}

// "Alpha" is 5 characters, so a count of 5 leaves no room for the terminator and gives
// ERROR_MORE_DATA with the buffer untouched. A count of 6 succeeds and comes back as 5.
TEST_F(RegistryKeys, EnumNeedsRoomForNameAndTerminator) {
    RegCloseKey(create(u"Alpha"));
    WCHAR name[8] = {u'#'};
    DWORD count = 5;
    EXPECT_EQ(RegEnumKeyExW(m_root, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(name[0], u'#');
    count = 6;
    EXPECT_EQ(RegEnumKeyExW(m_root, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(count, 5u);
    EXPECT_EQ(wstring16(name), u"Alpha");
}

// There are three kinds of bad handle here: null, a handle already closed, and a value that names
// neither a root nor an open handle. Every key and value call must reject each of them with
// ERROR_INVALID_HANDLE.
TEST_F(RegistryKeys, BadHandlesAreRejectedByEveryCall) {
    HKEY closed = create(u"Closed");
    ASSERT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    const HKEY bad_handles[] = {nullptr, closed, reinterpret_cast<HKEY>(0x80000010u)};
    for (HKEY bad : bad_handles) {
        HKEY key = nullptr;
        DWORD size = 0;
        WCHAR name[8];
        DWORD count = 8;
        EXPECT_EQ(RegOpenKeyExW(bad, u"X", 0, KEY_READ, &key), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCreateKeyExW(bad, u"X", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegQueryValueExW(bad, u"X", nullptr, nullptr, nullptr, &size), ERROR_INVALID_HANDLE);
        EXPECT_EQ(set(bad, u"X", REG_DWORD, {1, 0, 0, 0}), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteValueW(bad, u"X"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteKeyW(bad, u"X"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegDeleteTreeW(bad, u"X"), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumKeyExW(bad, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegEnumValueW(bad, 0, name, &count, nullptr, nullptr, nullptr, nullptr), ERROR_INVALID_HANDLE);
        EXPECT_EQ(RegCloseKey(bad), ERROR_INVALID_HANDLE);
    }
}

// Opening with a null sub-key gives a new handle to the same key each time. The 100 handles,
// opened and closed in turn, must differ from each other and from the roots. Closing a root
// succeeds but leaves the root usable.
TEST_F(RegistryKeys, HandlesAreDistinctFromRootsAndNeverReused) {
    const std::set<HKEY> roots = {HKEY_CLASSES_ROOT, HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE, HKEY_USERS};
    std::set<HKEY> seen;
    for (int i = 0; i < 100; ++i) {
        HKEY key = nullptr;
        ASSERT_EQ(RegOpenKeyExW(m_root, nullptr, 0, KEY_READ, &key), ERROR_SUCCESS);
        EXPECT_EQ(roots.count(key), 0u);
        EXPECT_TRUE(seen.insert(key).second) << "handle reused";
        ASSERT_EQ(RegCloseKey(key), ERROR_SUCCESS);
    }
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);  // Roots stay usable.
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, nullptr, 0, KEY_READ, &key), ERROR_SUCCESS);
    RegCloseKey(key);
}

// Access is checked per handle against what was asked for at open. A KEY_READ handle cannot set or
// delete values, and a KEY_WRITE handle cannot query them, even though both name the same key.
TEST_F(RegistryKeys, HandleGrantsOnlyTheAccessAskedFor) {
    RegCloseKey(create(u"Guarded"));
    HKEY reader = nullptr;
    HKEY writer = nullptr;
    ASSERT_EQ(RegOpenKeyExW(m_root, u"Guarded", 0, KEY_READ, &reader), ERROR_SUCCESS);
    ASSERT_EQ(RegOpenKeyExW(m_root, u"Guarded", 0, KEY_WRITE, &writer), ERROR_SUCCESS);
    EXPECT_EQ(set(reader, u"V", REG_DWORD, {1, 0, 0, 0}), ERROR_ACCESS_DENIED);
    EXPECT_EQ(set(writer, u"V", REG_DWORD, {1, 0, 0, 0}), ERROR_SUCCESS);
    DWORD size = 0;
    EXPECT_EQ(RegQueryValueExW(writer, u"V", nullptr, nullptr, nullptr, &size), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegQueryValueExW(reader, u"V", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(reader, u"V"), ERROR_ACCESS_DENIED);
    RegCloseKey(reader);
    RegCloseKey(writer);
}

}  // namespace
