// The system's own libraries as the platform's services offer them: loaded
// by name without a file, their exports found by name, and their absence.
#include <gtest/gtest.h>

#include <string>

#include "platform/loader/builtin_modules.h"
#include "platform/loader/loader.h"
#include "platform/types/wstr.h"

namespace {

int Answer() { return 42; }
int Other() { return 7; }

// Each test starts with PROBESYS.DLL exporting only Answer, and the module is withdrawn afterwards
// so no test sees another's table.
class BuiltInModules : public ::testing::Test {
protected:
    void SetUp() override { RegisterBuiltInModule("PROBESYS.DLL", {{"Answer", AsExport(&Answer)}}); }
    void TearDown() override { WithdrawBuiltInModule("PROBESYS.DLL"); }
};

// An exact name, lower case, no ".dll" ending and a full platform path all reach the module.
// "probesys2.dll" fails with ERROR_MOD_NOT_FOUND. Every module that loads must run Answer, miss
// "Missing" and free cleanly.
TEST_F(BuiltInModules, NamesThatReachTheModule) {
    struct Case {
        const char16_t* name;
        bool loads;
    };
    const Case cases[] = {
        {u"PROBESYS.DLL", true},  {u"probesys.dll", true},  {u"ProbeSys", true},
        {u"C:\\Windows\\System32\\probesys.dll", true},     {u"probesys2.dll", false},
    };
    for (const Case& c : cases) {
        HMODULE module = LoadLibraryW(c.name);
        EXPECT_EQ(module != nullptr, c.loads) << to_utf8(c.name);
        if (module == nullptr) {
            EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError()) << to_utf8(c.name);
            continue;
        }
        auto answer = reinterpret_cast<int (*)()>(GetProcAddress(module, "Answer"));
        ASSERT_NE(nullptr, answer) << to_utf8(c.name);
        EXPECT_EQ(42, answer());
        EXPECT_EQ(nullptr, GetProcAddress(module, "Missing"));
        EXPECT_EQ(ERROR_PROC_NOT_FOUND, GetLastError());
        EXPECT_EQ(TRUE, FreeLibrary(module));
    }
}

TEST_F(BuiltInModules, AWithdrawnModuleIsMissingAndItsOldHandleInvalid) {
    HMODULE module = LoadLibraryW(u"probesys.dll");
    ASSERT_NE(nullptr, module);
    // Withdrawing hands back the one export registered in SetUp.
    const auto exports = WithdrawBuiltInModule("PROBESYS.DLL");
    ASSERT_EQ(1u, exports.size());
    EXPECT_EQ(nullptr, LoadLibraryW(u"probesys.dll"));
    EXPECT_EQ(ERROR_MOD_NOT_FOUND, GetLastError());
    // The handle from before the withdrawal is now refused by both GetProcAddress and FreeLibrary.
    EXPECT_EQ(nullptr, GetProcAddress(module, "Answer"));
    EXPECT_EQ(ERROR_INVALID_HANDLE, GetLastError());
    EXPECT_EQ(FALSE, FreeLibrary(module));
    // Put back, with a changed table: handles see the new exports.
    RegisterBuiltInModule("PROBESYS.DLL", {{"Answer", AsExport(&Other)}});
    module = LoadLibraryW(u"probesys");
    ASSERT_NE(nullptr, module);
    // The old name now returns 7 from Other, showing the replaced table.
    EXPECT_EQ(7, reinterpret_cast<int (*)()>(GetProcAddress(module, "Answer"))());
    EXPECT_EQ(module, GetModuleHandleW(u"PROBESYS.DLL"));
    WCHAR name[64] = {};
    // 12 is the length of the registered "PROBESYS.DLL", even though the module was loaded as
    // "probesys".
    EXPECT_EQ(12u, GetModuleFileNameW(module, name, 64));
    EXPECT_EQ(u"PROBESYS.DLL", wstring16(name));
    EXPECT_EQ(TRUE, FreeLibrary(module));
}

}  // namespace
