// The slider and the three-handle histogram control: where values sit on a 270-pixel track and
// which values points give, the handle drawn where its value is, a click beside the slider's
// handle, drags and their messages, the midtone carried along by the ends, the ends that pin
// each other (also at the ends of the scale), layouts that give no track, the dimmed look, and
// a missing handle icon.
#include "ToneTestSupport.h"

#include "framework/ui/windows/CHistControl.h"
#include "framework/ui/windows/CLVSlider.h"

#include <cmath>

namespace tonetests {
namespace {

class HandleControls : public ToneWindowTest {
protected:
    CLVWindow* window = nullptr;
    CLVSlider* slider = nullptr;
    CHistControl* hist = nullptr;
    Recorder sliderHeard;
    Recorder histHeard{true};

    void SetUp() override
    {
        ToneWindowTest::SetUp();
        window = dynamic_cast<CLVWindow*>(LWindow::CreateWindow(900, controller.get()));
        ASSERT_NE(window, nullptr);
        window->Show();
        window->Select();
        DispatchWaiting();
        slider = dynamic_cast<CLVSlider*>(window->FindPaneByID('Sldr'));
        hist = dynamic_cast<CHistControl*>(window->FindPaneByID('Hstc'));
        ASSERT_TRUE(slider && hist);
        slider->AddListener(&sliderHeard);
        hist->AddListener(&histHeard);
    }
    // The global point of an x on a control's track (local to its frame's left edge), in the
    // middle of its height.
    static Point At(LPane* inPane, SInt32 inX) { return GlobalOf(inPane, SInt16(inX), 8); }
    void Drag(Point inFrom, Point inTo, int inSteps = 6)
    {
        uitest::Drag(inFrom, inTo, inSteps);
        DispatchWaiting();
    }
    // The middle column of the dark pixels in the highest row of the pane that has any (local
    // to its frame's left edge): where a handle's tip is drawn.
    double TipColumn(LPane* inPane)
    {
        Rect frame{};
        inPane->CalcPortFrameRect(frame);
        int width = 0, height = 0;
        const auto rgb = qdtest::PortRGB(window->GetMacPort(), &width, &height);
        for (int v = frame.top; v < std::min<int>(frame.bottom, height); ++v) {
            double sum = 0;
            int n = 0;
            for (int h = frame.left; h < std::min<int>(frame.right, width); ++h)
                if (rgb[size_t((v * width + h) * 3)] < 128) {
                    sum += h - frame.left;
                    ++n;
                }
            if (n)
                return sum / n;
        }
        return -1;
    }
};

TEST_F(HandleControls, TheSliderMapsATrackOf270Pixels)
{
    struct Case {
        SInt32 x, value;
    };
    for (const Case& c : std::initializer_list<Case>{{7, 0}, {263, 255}, {0, 0}, {8, 1}, {135, 128}, {262, 255}, {400, 255}})
        EXPECT_EQ(slider->ValueAt(c.x), c.value) << "x " << c.x;
    struct Place {
        SInt32 value, x;
    };
    for (const Place& p : std::initializer_list<Place>{{0, 7}, {128, 135}, {255, 262}})
        EXPECT_EQ(slider->PositionOf(p.value), p.x) << "value " << p.value;

    slider->SetValue(128);
    EXPECT_NEAR(TipColumn(slider), 134.5, 1.0) << "the handle's tip points at x 135";
    slider->SetValue(0);
    EXPECT_NEAR(TipColumn(slider), 6.5, 1.0);
    Screenshot("tone_handles.png");
}

// The slider's track is a picture view: the brightness track runs from black to white over
// its frame; with no such picture nothing is drawn.
TEST_F(HandleControls, ATrackPictureFillsItsView)
{
    auto* track = dynamic_cast<LPicture*>(window->FindPaneByID('Trck'));
    ASSERT_NE(track, nullptr);
    Rect frame{};
    track->CalcPortFrameRect(frame);
    const SInt16 middle = SInt16((frame.top + frame.bottom) / 2);
    EXPECT_LT(panetests::PortPixel(window, frame.left + 2, middle).r, 40);
    EXPECT_GT(panetests::PortPixel(window, frame.right - 3, middle).r, 215);
    track->SetPictureID(16999);
    DispatchWaiting();
    for (int h : {frame.left + 2, frame.right - 3})
        EXPECT_EQ(panetests::PortPixel(window, h, middle), (panetests::RGB{255, 255, 255}));
}

TEST_F(HandleControls, TheHistogramControlMapsLevelsToo)
{
    EXPECT_EQ(hist->PositionOf(255), 262);
    EXPECT_EQ(hist->PositionOf(0), 7);
    EXPECT_EQ(hist->LevelAt(300), 255);
    EXPECT_EQ(hist->LevelAt(0), 0);
    EXPECT_EQ(hist->LevelAt(135), 128);
    EXPECT_NEAR(hist->GetRatio(), 256.0 / 129.0, 1e-12);
}

TEST_F(HandleControls, AClickBesideTheSliderHandleMovesItThereWithOneMessage)
{
    ClickAt(At(slider, 50));
    EXPECT_EQ(slider->GetValue(), 43);
    ASSERT_EQ(sliderHeard.heard.size(), 1u);
    EXPECT_EQ(sliderHeard.heard[0].message, MessageT('Sldr'));
    EXPECT_TRUE(sliderHeard.heard[0].withValue);
    EXPECT_EQ(sliderHeard.heard[0].value, 43);
    EXPECT_NEAR(TipColumn(slider), slider->PositionOf(43) - 0.5, 1.0);
}

TEST_F(HandleControls, DraggingTheSliderHandleSaysEachValueAndTheEnd)
{
    Drag(At(slider, 135), At(slider, 263));
    EXPECT_EQ(slider->GetValue(), 255);
    ASSERT_GE(sliderHeard.heard.size(), 3u);
    EXPECT_FALSE(sliderHeard.heard.back().withValue) << "the end of a sideways drag";
    SInt32 last = -1;
    for (size_t i = 0; i + 1 < sliderHeard.heard.size(); ++i) {
        EXPECT_TRUE(sliderHeard.heard[i].withValue);
        EXPECT_GT(sliderHeard.heard[i].value, last);
        last = sliderHeard.heard[i].value;
    }
    EXPECT_FALSE(slider->IsTracking());

    // Straight down: values, but no end message (the handle did not move sideways).
    sliderHeard.heard.clear();
    const Point grab = At(slider, slider->PositionOf(255));
    Drag(grab, Point{SInt16(grab.v + 30), grab.h}, 3);
    ASSERT_FALSE(sliderHeard.heard.empty());
    for (const Heard& h : sliderHeard.heard)
        EXPECT_TRUE(h.withValue);
}

TEST_F(HandleControls, EndsCarryTheMidtoneAlongAtItsPlace)
{
    hist->SetMidtone(128, true);
    EXPECT_DOUBLE_EQ(hist->GetRatio(), 255.0 / 128.0);
    histHeard.heard.clear();
    hist->SetHighlight(200, true);
    EXPECT_EQ(hist->GetMidtone(), 100) << "trunc(0.5 + 200 / 1.9921875)";
    ASSERT_EQ(histHeard.heard.size(), 1u);
    EXPECT_EQ(histHeard.heard[0].message, CHistControl::msg_MidtoneChanged);
    EXPECT_EQ(histHeard.heard[0].value, 100);

    hist->SetShadow(100, true);  // halfway between stays halfway
    EXPECT_EQ(hist->GetMidtone(), 150);
    hist->SetShadow(0, false);  // without follow-up the midtone stays
    EXPECT_EQ(hist->GetMidtone(), 150);
}

TEST_F(HandleControls, DraggedEndsPinEachOtherTenApart)
{
    struct Case {
        const char* what;
        UInt8 shadow, midtone, highlight;
        CHistControl::EHandle handle;
        SInt32 toLevel;
        SInt32 grabX;  // -1: the middle of the handle's icon
        UInt8 wantShadow, wantMidtone, wantHighlight;
        MessageT said;
    };
    const Case cases[] = {
        {"highlight below shadow + 10", 50, 120, 200, CHistControl::handle_Highlight, 20, -1, 50, 55, 60, 'Hich'},
        {"highlight at the top of the scale", 250, 252, 255, CHistControl::handle_Highlight, 100, -1, 250, 255, 255,
         'Hich'},
        {"shadow above highlight - 10", 50, 120, 200, CHistControl::handle_Shadow, 240, -1, 190, 195, 200, 'Shch'},
        // The shadow's own corner, left of the midtone's and the highlight's icons; highlight - 10
        // is below the scale, and the midtone's bounds cross (5 above, 4 below).
        {"shadow at the foot of the scale", 0, 5, 9, CHistControl::handle_Shadow, 100, 6, 0, 4, 9, 'Shch'},
        {"midtone beyond the highlight", 50, 120, 200, CHistControl::handle_Midtone, 250, -1, 50, 195, 200, 'Mich'},
        {"midtone below the shadow", 50, 120, 200, CHistControl::handle_Midtone, 10, -1, 50, 55, 200, 'Mich'},
    };
    for (const Case& c : cases) {
        hist->SetShadow(c.shadow, false);
        hist->SetHighlight(c.highlight, false);
        hist->SetMidtone(c.midtone, true);
        histHeard.heard.clear();
        const Rect icon = hist->HandleIconRect(c.handle);
        Rect frame{};
        hist->CalcLocalFrameRect(frame);
        const SInt32 grabX = c.grabX >= 0 ? c.grabX : (icon.left + icon.right) / 2 - frame.left;
        Drag(At(hist, grabX), At(hist, hist->PositionOf(c.toLevel)));
        EXPECT_EQ(hist->GetShadow(), c.wantShadow) << c.what;
        EXPECT_EQ(hist->GetMidtone(), c.wantMidtone) << c.what;
        EXPECT_EQ(hist->GetHighlight(), c.wantHighlight) << c.what;
        ASSERT_GE(histHeard.heard.size(), 2u) << c.what;
        EXPECT_EQ(histHeard.heard.back().message, CHistControl::msg_HandleReleased) << c.what;
        EXPECT_FALSE(histHeard.heard.back().withValue) << c.what;
        const Heard& lastMove = histHeard.heard[histHeard.heard.size() - 2];
        EXPECT_EQ(lastMove.message, c.said) << c.what;
        if (c.said != CHistControl::msg_MidtoneChanged) {
            EXPECT_EQ(histHeard.heard[histHeard.heard.size() - 3].message, CHistControl::msg_MidtoneChanged)
                << c.what << ": the midtone is said first";
        }
        EXPECT_EQ(hist->GetTrackedHandle(), CHistControl::handle_None);
    }
}

TEST_F(HandleControls, AClickBesideEveryHandleDoesNothing)
{
    ClickAt(At(hist, hist->PositionOf(60)));
    EXPECT_TRUE(histHeard.heard.empty());
    EXPECT_EQ(hist->GetShadow(), 0);
    EXPECT_EQ(hist->GetMidtone(), 128);
    EXPECT_EQ(hist->GetHighlight(), 255);
}

TEST_F(HandleControls, AMidtoneOnTheShadowKeepsTheLastRatio)
{
    hist->SetShadow(100, false);
    hist->SetHighlight(200, false);
    hist->SetMidtone(150, true);
    ASSERT_DOUBLE_EQ(hist->GetRatio(), 2.0);
    hist->SetMidtone(100, true);  // on the shadow: no ratio to take
    EXPECT_DOUBLE_EQ(hist->GetRatio(), 2.0);
    hist->SetHighlight(100, false);
    hist->SetMidtone(140, true);  // the ends meet
    EXPECT_DOUBLE_EQ(hist->GetRatio(), 2.0);
    hist->SetHighlight(220, true);
    EXPECT_EQ(hist->GetMidtone(), 160);
    hist->SetHighlight(100, true);  // the ends meet: the midtone goes to the shadow + 5
    EXPECT_EQ(hist->GetMidtone(), 105);
}

TEST_F(HandleControls, LayoutsWithoutATrackGiveTheMinimum)
{
    auto* thin = dynamic_cast<CLVSlider*>(window->FindPaneByID('Thin'));
    auto* backwards = dynamic_cast<CLVSlider*>(window->FindPaneByID('Back'));
    ASSERT_TRUE(thin && backwards);
    for (SInt32 x : {-5, 0, 7, 13, 300}) {
        EXPECT_EQ(thin->ValueAt(x), 0) << "no track: x " << x;
        EXPECT_EQ(backwards->ValueAt(x), 10) << "no range: x " << x;
    }
    EXPECT_EQ(thin->PositionOf(200), 7);
    EXPECT_EQ(backwards->PositionOf(7), 7);
    Recorder heard;
    thin->AddListener(&heard);
    backwards->AddListener(&heard);
    Drag(At(thin, 10), At(thin, 100));
    ClickAt(At(backwards, 100));
    EXPECT_EQ(thin->GetValue(), 0);
    EXPECT_EQ(backwards->GetValue(), 10);
}

TEST_F(HandleControls, DisabledOrInactiveHandlesAreDimmed)
{
    for (CHandleView* control : std::initializer_list<CHandleView*>{slider, hist}) {
        EXPECT_EQ(control->GetTransform(), kTransformNone);
        control->Disable();
        EXPECT_EQ(control->GetTransform(), kTransformDisabled);
        control->Enable();
        EXPECT_EQ(control->GetTransform(), kTransformNone);
    }
    window->Deactivate();
    EXPECT_EQ(slider->GetTransform(), kTransformDisabled);
    EXPECT_EQ(hist->GetTransform(), kTransformDisabled);
    window->Activate();
    EXPECT_EQ(slider->GetTransform(), kTransformNone);
}

TEST_F(HandleControls, AMissingHandleIconStopsTheWindow)
{
    delete CIconDB::GetIconDB();
    new CIconDB('Tone', resources);  // nothing registered; the controller deletes it
    ExceptionCode code = noErr;
    try {
        LWindow::CreateWindow(900, controller.get());
    } catch (const LException& e) {
        code = e.GetErrorCode();
    }
    EXPECT_NE(code, noErr);
    int windows900 = 0;
    for (WindowRef w = GetWindowList(); w; w = GetNextWindow(w))
        if (LWindow* object = LWindow::FetchWindowObject(w); object && object->GetPaneID() == 900)
            ++windows900;
    EXPECT_EQ(windows900, 1) << "only the window the fixture made";
}

}  // namespace
}  // namespace tonetests
