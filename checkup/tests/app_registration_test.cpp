// The component switches: registration written and removed, the server start
// showing nothing, none of them opening the main dialog.
#include <gmock/gmock.h>

#include "checkup/app_registration.h"
#include "checkup/orv_diagnostic_app.h"
#include "platform/dialogs/testing/recording_front_end.h"
#include "platform/types/wstr.h"
#include "platform/windows/winuser.h"

namespace {

// The default value of HKCR\AppID\checkup, or nothing when the key is absent.
std::optional<std::string> RegisteredAppId() {
    HKEY hKey = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, kAppIdKey, 0, KEY_READ, &hKey) != ERROR_SUCCESS) return std::nullopt;
    WCHAR value[64] = {};
    DWORD cbValue = sizeof value;
    DWORD type = 0;
    const LSTATUS status = RegQueryValueExW(hKey, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(value), &cbValue);
    RegCloseKey(hKey);
    if (status != ERROR_SUCCESS || type != REG_SZ) return std::string("<unreadable>");
    return to_utf8(value);
}

class AppSwitchTest : public ::testing::Test {
protected:
    int Run(std::string option) {
        std::string program = "checkup";
        char* argv[] = {program.data(), option.data(), nullptr};
        return app.Run(2, argv);
    }
    COrvDiagnosticApp app;
    RecordingFrontEnd front;
};

TEST_F(AppSwitchTest, RegisterWritesTheApplicationIdAndShowsNothing) {
    EXPECT_EQ(Run("/RegServer"), 0);
    EXPECT_EQ(RegisteredAppId(), "checkup.EXE");
    EXPECT_TRUE(front.Trace().empty());
}

TEST_F(AppSwitchTest, UnregisterRemovesIt) {
    EXPECT_EQ(Run("-RegServer"), 0);
    EXPECT_EQ(Run("-UnregServer"), 0);
    EXPECT_EQ(RegisteredAppId(), std::nullopt);
    EXPECT_TRUE(front.Trace().empty());
}

TEST_F(AppSwitchTest, UnregisterWithoutRegistrationSucceeds) {
    EXPECT_EQ(Run("/UnregServer"), 0);
    EXPECT_EQ(RegisteredAppId(), std::nullopt);
}

// A server start keeps running its message loop without a window; the quit
// posted beforehand ends it.
TEST_F(AppSwitchTest, ServerStartShowsNothingAndRunsTheMessageLoop) {
    PostQuitMessage(0);
    EXPECT_EQ(Run("/Embedding"), 0);
    EXPECT_TRUE(front.Trace().empty());
    EXPECT_EQ(AfxGetApp()->AppName(), u"Auditron MX7700 Diagnostic Utility");
}

}  // namespace
