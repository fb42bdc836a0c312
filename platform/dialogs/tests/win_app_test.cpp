// The application object: the global instance and Run's message loop.
#include <gtest/gtest.h>

#include "platform/dialogs/afxdialogs.h"
#include "testing/watchdog.h"

namespace {

// InitInstance posts WM_QUIT with code 17 before returning. A loop that runs therefore ends on its
// first message. ExitInstance adds 100 to the base result.
class TestApp : public CWinApp {
public:
    explicit TestApp(BOOL run_loop) : CWinApp(u"Test App"), m_run_loop(run_loop) {}
    int exit_calls = 0;

    BOOL InitInstance() override {
        PostQuitMessage(17);
        return m_run_loop;
    }
    int ExitInstance() override {
        ++exit_calls;
        return CWinApp::ExitInstance() + 100;
    }

private:
    BOOL m_run_loop;
};

TEST(WinApp, RunEndsWithTheQuitCodeThroughExitInstance) {
    Watchdog watchdog(std::chrono::seconds(10), "application loop");
    TestApp app(TRUE);
    EXPECT_EQ(AfxGetApp(), &app);
    // 117 comes from the quit code 17, which the loop stores, plus the 100 that ExitInstance adds.
    EXPECT_EQ(AfxWinMain(0, nullptr), 117);
    EXPECT_EQ(app.exit_calls, 1);
    EXPECT_EQ(app.AppName(), u"Test App");
}

TEST(WinApp, InitInstanceFalseSkipsTheLoop) {
    TestApp app(FALSE);
    // The loop is skipped, so the stored quit code stays 0 and ExitInstance returns 0 + 100. The
    // posted quit stays in the queue, which the GetMessageW check confirms.
    EXPECT_EQ(app.Run(0, nullptr), 100);
    EXPECT_EQ(app.exit_calls, 1);
    MSG msg{};
    EXPECT_EQ(GetMessageW(&msg, nullptr, 0, 0), FALSE) << "the quit is still waiting";
}

TEST(WinApp, NoApplicationAfterItsDestruction) {
    { TestApp app(FALSE); }
    EXPECT_EQ(AfxGetApp(), nullptr);
}

}  // namespace
