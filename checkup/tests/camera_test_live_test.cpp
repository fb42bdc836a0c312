// The camera test through the real video component on the simulated camera:
// pictures reach the video frame, a camera held elsewhere closes the test,
// and pulling the camera while pictures flow, many times over, always ends
// cleanly and leaves nothing running.
#include <dirent.h>

#include <gmock/gmock.h>

#include "checkup/checkup_strings.h"
#include "checkup/tests/camera_dialog_fixture.h"
#include "platform/gdi/window_pictures.h"
#include "platform/loader/loader.h"
#include "sim/machine/machine.h"
#include "sim/tests/world_fixture.h"

namespace {

size_t ThreadCount() {
    size_t count = 0;
    if (DIR* tasks = opendir("/proc/self/task")) {
        while (dirent* entry = readdir(tasks))
            if (entry->d_name[0] != '.') ++count;
        closedir(tasks);
    }
    return count;
}

// S_OK once the component has no object left.
HRESULT LensViewCanUnload() {
    using Fn = HRESULT (*)();
    auto fn = reinterpret_cast<Fn>(GetProcAddress(LoadLibraryW(u"lensview.dll"), "DllCanUnloadNow"));
    return fn != nullptr ? fn() : E_FAIL;
}

class LiveCameraTest : public CameraDialogTest {
protected:
    void SetUp() override {
        CameraDialogTest::SetUp();
        SetLibrarySearchFolder(nullptr);  // the real component beside the test
    }

    ULONGLONG Pictures(CDialog& shown) {
        return platform::gdi::WindowPictureCount(shown.GetDlgItem(IDC_VIDEO_FRAME)->GetSafeHwnd());
    }

    // Runs then once the frame has shown count pictures (polled inside the
    // dialog's loop; the watchdog ends a wait that never ends).
    void WhenPictures(CDialog& shown, ULONGLONG count, std::function<void()> then) {
        if (shown.GetSafeHwnd() != nullptr && Pictures(shown) < count) {
            front.Actions().PostAfter(10, [this, &shown, count, then] { WhenPictures(shown, count, then); });
            return;
        }
        then();
    }
};

TEST_F(LiveCameraTest, PicturesOfTheCameraFillTheVideoFrame) {
    simtest::UseWorld("device mx7700-camera");
    std::shared_ptr<const platform::gdi::WindowPicture> picture;
    bool bStreaming = false;
    front.RunModal(dialog, [&](CDialog& shown) {
        WhenPictures(shown, 3, [&] {
            picture = platform::gdi::GetWindowPicture(shown.GetDlgItem(IDC_VIDEO_FRAME)->GetSafeHwnd());
            bStreaming = sim::ReadCamera("camera")->streaming;
            shown.ClickControl(IDOK);
        });
    });
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->width, 640);
    EXPECT_EQ(picture->height, 360);
    EXPECT_TRUE(bStreaming);
    EXPECT_FALSE(sim::ReadCamera("camera")->streaming);
    EXPECT_EQ(LensViewCanUnload(), S_OK);
    EXPECT_EQ(platform::gdi::KeptWindowPictures(), 0u);
}

TEST_F(LiveCameraTest, CameraHeldByAnotherApplicationClosesTheTestWithTheMessage) {
    simtest::UseWorld("device mx7700-camera in-use-by=meeting-app");
    EXPECT_EQ(Show(), 1);
    EXPECT_THAT(front.MessageBoxTexts(), testing::ElementsAre(to_utf8(kMsgCameraNotConnected)));
    EXPECT_THAT(front.Trace(), testing::Not(testing::Contains("shown 129")));
    EXPECT_EQ(LensViewCanUnload(), S_OK);
}

// As the main dialog does on the removal: the test is ended while the
// component may be drawing; the next showing works again.
TEST_F(LiveCameraTest, PullingTheCameraWhilePicturesFlowEndsCleanlyEveryTime) {
    simtest::UseWorld("device mx7700-camera");
    const size_t nThreadsBefore = ThreadCount();
    constexpr int kRounds = 8;
    for (int round = 0; round < kRounds; ++round) {
        const bool bSurprise = round % 2 == 1;
        ULONGLONG nPictures = 0;
        const INT_PTR nResult = front.RunModal(dialog, [&](CDialog& shown) {
            WhenPictures(shown, 2, [&] {
                nPictures = Pictures(shown);
                std::string error;
                EXPECT_TRUE(bSurprise ? sim::machine().Vanish("camera", &error) : sim::machine().Unplug("camera", &error))
                    << error;
                shown.EndDialog(1);
            });
        });
        EXPECT_EQ(nResult, 1) << round;
        EXPECT_GE(nPictures, 2u) << round;
        EXPECT_EQ(LensViewCanUnload(), S_OK) << round;
        EXPECT_EQ(platform::gdi::KeptWindowPictures(), 0u) << round;
        EXPECT_LE(ThreadCount(), nThreadsBefore) << round;
        std::string error;
        ASSERT_TRUE(sim::machine().Plug("camera", &error)) << error;
    }
    EXPECT_FALSE(sim::ReadCamera("camera")->streaming);
}

}  // namespace
