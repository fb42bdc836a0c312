// Pan, tilt and zoom as the simulated camera sees them: the signs of the
// buttons, every slider notification, a camera without zoom, and a second
// showing that reads the range again.
#include <gmock/gmock.h>

#include "checkup/tests/camera_dialog_fixture.h"
#include "checkup/tests/fake_lensview_loader.h"
#include "sim/tests/world_fixture.h"

namespace {

const std::u16string kCamera = LensPath("vid_2f7a&pid_0b21");

class CameraControlsTest : public CameraDialogTest {
protected:
    void SetUp() override {
        CameraDialogTest::SetUp();
        FakeLensScript script;
        script.entries = {{kCamera}};
        LoadFakeLensView(script);
    }
    CSliderCtrl& Slider(CDialog& shown) { return *dynamic_cast<CSliderCtrl*>(shown.GetDlgItem(IDC_ZOOM_SLIDER)); }
};

struct StepCase {
    int id;
    long sim::CameraReading::*axis;
    int direction;
};

// ">" pans with -1 and "<" with +1; each press stops the head again.
TEST_F(CameraControlsTest, EachButtonStepsTheHeadItsWayAndStopsIt) {
    simtest::UseWorld("device mx7700-camera");
    const StepCase steps[] = {{IDC_TILT_UP, &sim::CameraReading::tilt, +1},
                              {IDC_TILT_DOWN, &sim::CameraReading::tilt, -1},
                              {IDC_PAN_RIGHT, &sim::CameraReading::pan, -1},
                              {IDC_PAN_LEFT, &sim::CameraReading::pan, +1}};
    Show([&](CDialog& shown) {
        for (const StepCase& step : steps) {
            const sim::CameraReading before = *sim::ReadCamera("camera");
            ASSERT_TRUE(shown.ClickControl(step.id));
            const sim::CameraReading after = *sim::ReadCamera("camera");
            EXPECT_GT((after.*step.axis - before.*step.axis) * step.direction, 0) << step.id;
            EXPECT_FALSE(after.moving) << step.id;
        }
    });
}

// Every notification sets the zoom, whatever its code, dragging included.
TEST_F(CameraControlsTest, EverySliderNotificationSetsTheZoom) {
    simtest::UseWorld("device mx7700-camera");
    std::vector<long> seen;
    Show([&](CDialog& shown) {
        CSliderCtrl& slider = Slider(shown);
        for (const auto& [code, position] : std::vector<std::pair<WORD, int>>{
                 {TB_THUMBTRACK, 150}, {TB_THUMBTRACK, 230}, {TB_THUMBTRACK, 310}, {TB_ENDTRACK, 310},
                 {TB_PAGEDOWN, 340}, {TB_LINEUP, 330}, {TB_BOTTOM, 400}}) {
            slider.SendMessage(TBM_SETPOS, TRUE, position);
            shown.SendMessage(WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                              reinterpret_cast<LPARAM>(slider.GetSafeHwnd()));
            seen.push_back(SimulatedZoom());
        }
    });
    EXPECT_THAT(seen, testing::ElementsAre(150, 230, 310, 310, 340, 330, 400));
}

TEST_F(CameraControlsTest, SliderTakesTheLensRangeStepsAndPosition) {
    simtest::UseWorld("device mx7700-camera");
    struct Seen {
        int min, max, pos, line, page;
        bool enabled;
    } seen{};
    Show([&](CDialog& shown) {
        CSliderCtrl& slider = Slider(shown);
        seen = {slider.GetRangeMin(), slider.GetRangeMax(), slider.GetPos(),
                static_cast<int>(slider.SendMessage(TBM_GETLINESIZE)),
                static_cast<int>(slider.SendMessage(TBM_GETPAGESIZE)), slider.IsWindowEnabled() != FALSE};
    });
    EXPECT_EQ(seen.min, 100);
    EXPECT_EQ(seen.max, 400);
    EXPECT_EQ(seen.pos, 100);
    EXPECT_EQ(seen.line, 10);
    EXPECT_EQ(seen.page, 30);
    EXPECT_TRUE(seen.enabled);
}

// Without a zoom range the slider is disabled; pan and tilt still work.
TEST_F(CameraControlsTest, CameraWithoutZoomDisablesOnlyTheSlider) {
    simtest::UseWorld("device mx7700-camera zoom=no");
    bool bSliderEnabled = true;
    long tilt = 0;
    Show([&](CDialog& shown) {
        bSliderEnabled = Slider(shown).IsWindowEnabled() != FALSE;
        shown.ClickControl(IDC_TILT_UP);
        tilt = sim::ReadCamera("camera")->tilt;
    });
    EXPECT_FALSE(bSliderEnabled);
    EXPECT_GT(tilt, 0);
}

// The second showing finds the camera again and reads the range anew: a
// zoom lens that was missing is there now, at the position the camera has.
TEST_F(CameraControlsTest, SecondShowingReadsTheRangeAgain) {
    simtest::UseWorld("device mx7700-camera zoom=no");
    bool bFirstEnabled = true;
    Show([&](CDialog& shown) { bFirstEnabled = Slider(shown).IsWindowEnabled() != FALSE; });
    simtest::UseWorld("device mx7700-camera");
    int nSecondPos = 0;
    bool bSecondEnabled = false;
    Show([&](CDialog& shown) {
        shown.SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 0), 0);  // not the slider: nothing
        bSecondEnabled = Slider(shown).IsWindowEnabled() != FALSE;
        Slider(shown).MoveTo(250);
    });
    Show([&](CDialog& shown) { nSecondPos = Slider(shown).GetPos(); });
    EXPECT_FALSE(bFirstEnabled);
    EXPECT_TRUE(bSecondEnabled);
    EXPECT_EQ(nSecondPos, 250);
}

}  // namespace
