// The preview view in the scanning window: crop and selection in every turn and mirror, an
// empty frame, a moved crop, the crop reports while the user drags, several crops and the
// nearest one, the Delete key, the zoom steps, each tool's cursor, the point tools' pick, and a
// running preview's bands drawn where they belong and no further.
#include "MainWindowFixture.h"

#include "framework/ui/toolkit/CMultiRectTracker.h"
#include "framework/ui/toolkit/CRectTracker.h"
#include "platform/ui/Windows.h"

#include <cmath>
#include <memory>

namespace {

using namespace mainwindowtest;

// Crop coordinates: pixels of a 300 × 400 preview.
const TRect<double> kFrame(0, 0, 300, 400);

// The fixture owns the picture and the listener, while the view holds plain pointers to both.
// TearDown therefore detaches them while the view still exists, and a test that swaps the image
// must keep its replacement alive just as long.
class ImageViewTest : public MainWindowTest {
protected:
    std::unique_ptr<TestPicture> picture;
    Heard heard;

    void SetUp() override
    {
        // The base opens the scanning window and fills in `view`, so nothing below can run before
        // it.
        MainWindowTest::SetUp();
        picture = std::make_unique<TestPicture>(300, 400);
        view->SetImageFrame(kFrame);
        view->SetImage(picture.get());
        view->AddListener(&heard);
    }
    void TearDown() override
    {
        // `view` is null when the window failed to open. The detaching must precede the base's
        // TearDown, which closes the user interface the view belongs to.
        if (view) {
            view->RemoveListener(&heard);
            view->SetImage(nullptr);
        }
        MainWindowTest::TearDown();
    }
    SDimension32 ImageSize() const
    {
        SDimension32 size{};
        view->GetImageSize(size);
        return size;
    }
    // Which quarter of the view's image the rectangle's centre lies in: "TL", "TR", "BL", "BR".
    std::string Quarter(const TRect<double>& sel) const
    {
        // The centre is compared with the middle of the image. In an image of 300 × 400 the
        // rectangle 30,40,120,150 has its centre at (75, 95) and gives "TL"; a centre exactly on a
        // middle line counts as bottom or right.
        const SDimension32 size = ImageSize();
        const double h = (sel.left + sel.right) / 2, v = (sel.top + sel.bottom) / 2;
        return std::string(v < size.height / 2.0 ? "T" : "B") + (h < size.width / 2.0 ? "L" : "R");
    }
};

TEST_F(ImageViewTest, CropAndSelectionConvertBothWaysInEveryTurnAndMirror)
{
    // A crop in the top-left quarter of the unturned picture; where the view shows it.
    const TRect<double> crop(30, 40, 120, 150);
    // Rotation counts clockwise quarter turns, and the mirror swaps left and right before the
    // turn. For {1, true} the crop goes from top left to top right by the mirror, then to bottom
    // right by the turn; turning first would end at the top left.
    const struct {
        long rotation;
        bool mirror;
        const char* quarter;
    } cases[] = {
        {0, false, "TL"}, {1, false, "TR"}, {2, false, "BR"}, {3, false, "BL"},
        {0, true, "TR"},  {1, true, "BR"},  {2, true, "BL"},  {3, true, "TL"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rotation) + (c.mirror ? " mirrored" : ""));
        view->SetRotate(c.rotation);
        view->SetMirror(c.mirror);
        TRect<double> sel;
        view->CalcSelRect(crop, sel);
        ASSERT_FALSE(sel.IsEmpty());
        EXPECT_EQ(Quarter(sel), c.quarter);
        // Back again, to within one view pixel in crop units.
        const SDimension32 size = ImageSize();
        // A unit is the number of crop pixels under one view pixel. After an odd number of turns
        // the picture's width runs down the view, so the sides swap: in a view image 200 wide and
        // 150 high, unitH is 300 / 150 = 2 and unitV is 400 / 200 = 2.
        const double unitH = kFrame.Width() / double(c.rotation % 2 ? size.height : size.width);
        const double unitV = kFrame.Height() / double(c.rotation % 2 ? size.width : size.height);
        TRect<double> back;
        // Rect holds whole pixels, so the fractions of `sel` are lost here, which is why the
        // comparisons below allow one unit. The null says that there is no earlier selection this
        // one was moved from.
        view->CalcCropRect(Rect(sel), back, nullptr);
        EXPECT_NEAR(back.left, crop.left, unitH) << Str(back);
        EXPECT_NEAR(back.right, crop.right, unitH) << Str(back);
        EXPECT_NEAR(back.top, crop.top, unitV) << Str(back);
        EXPECT_NEAR(back.bottom, crop.bottom, unitV) << Str(back);
    }
    view->SetRotate(0);
    view->SetMirror(false);
}

TEST_F(ImageViewTest, BeforeAPreviewThereIsNothingToSelectOrCrop)
{
    // An empty frame takes the place of the one from SetUp, which leaves no crop coordinates to
    // convert to or from.
    view->SetImageFrame(TRect<double>());
    TRect<double> sel;
    view->CalcSelRect(TRect<double>(10, 10, 50, 50), sel);
    EXPECT_TRUE(sel.IsEmpty()) << Str(sel);
    // The crop starts out non-empty, so finding it empty afterwards shows that the call cleared it
    // and did not merely leave it alone.
    TRect<double> crop(1, 2, 3, 4);
    view->CalcCropRect(Rect{20, 20, 120, 160}, crop, nullptr);
    EXPECT_TRUE(crop.IsEmpty()) << Str(crop);
    // With a frame, an empty crop selects nothing either.
    view->SetImageFrame(kFrame);
    view->CalcSelRect(TRect<double>(), sel);
    EXPECT_TRUE(sel.IsEmpty()) << Str(sel);
}

TEST_F(ImageViewTest, AMovedCropKeepsItsExactSizeAndStaysInsideTheFrame)
{
    // The size is 100.5 × 149.625 on purpose: whole view pixels cannot express it, so a size
    // worked out again from the moved selection would fail the exact comparison.
    const TRect<double> crop(10.25, 20.5, 110.75, 170.125);
    TRect<double> sel;
    view->CalcSelRect(crop, sel);
    const Rect before(sel);
    struct Move {
        const char* name;
        SInt16 dh, dv;
    };
    // The first move fits inside the frame, the other two must be stopped at an edge. A crop 100.5
    // wide can have its left side at 199.5 at most, so the stop has to shift the crop and not trim
    // it.
    for (const Move& m : {Move{"a little right and down", 7, 5}, Move{"far past the bottom right", 2000, 2000},
                          Move{"far past the top left", -2000, -2000}}) {
        SCOPED_TRACE(m.name);
        // Each move starts from the same selection, so the offsets do not add up.
        Rect moved = before;
        OffsetRect(&moved, m.dh, m.dv);
        // `out` goes in holding the old crop and comes back as the moved one. The selection before
        // the move goes along as the third argument, which sets a move apart from a newly drawn
        // selection.
        TRect<double> out = crop;
        view->CalcCropRect(moved, out, &before);
        EXPECT_DOUBLE_EQ(out.Width(), crop.Width()) << Str(out);
        EXPECT_DOUBLE_EQ(out.Height(), crop.Height()) << Str(out);
        EXPECT_GE(out.left, kFrame.left);
        EXPECT_GE(out.top, kFrame.top);
        EXPECT_LE(out.right, kFrame.right);
        EXPECT_LE(out.bottom, kFrame.bottom);
    }
}

TEST_F(ImageViewTest, ACropSetIsReportedOnceAndAgainOnlyWhenChangedOrInvalidated)
{
    const TRect<double> crop(20, 30, 200, 250);
    view->SetCropRect(crop, false);
    ASSERT_EQ(heard.Count(kMsgCropChanged), 1u);
    // Str writes left, top, right, bottom with at most six decimals, so equal strings mean equal
    // to that precision.
    EXPECT_EQ(Str(heard.Last(kMsgCropChanged)->rect), Str(crop));
    view->SetCropRect(crop, true);
    EXPECT_EQ(heard.Count(kMsgCropChanged), 1u) << "the same crop again";
    // Invalidating makes the view report the next crop set, even one with the same values, which
    // raises the count from 1 to 2.
    view->InvalidateCrop();
    view->SetCropRect(crop, false);
    EXPECT_EQ(heard.Count(kMsgCropChanged), 2u) << "an invalidated crop is reported again";
    TRect<double> now;
    view->GetCropRect(now);
    EXPECT_EQ(Str(now), Str(crop));
}

TEST_F(ImageViewTest, DraggingANewCropReportsEveryStepAndThenTheCropItMade)
{
    // The first point is the press, the other three are mouse moves, and the release comes at the
    // last one. At least three steps are therefore expected below.
    DragInView({{40, 30}, {90, 80}, {160, 130}, {220, 190}});
    std::vector<TRect<double>> steps;
    for (const auto& m : heard.messages)
        if (m.message == kMsgCropChanging)
            steps.push_back(m.rect);
    ASSERT_GE(steps.size(), 3u);
    // Every point lies further right and further down than the one before, so neither side of the
    // frame may shrink from one step to the next. The loop starts at 1 to have a predecessor to
    // compare with.
    for (size_t i = 1; i < steps.size(); ++i) {
        EXPECT_GE(steps[i].Width(), steps[i - 1].Width()) << "the frame grows with the pointer";
        EXPECT_GE(steps[i].Height(), steps[i - 1].Height());
    }
    ASSERT_NE(heard.Last(kMsgCropChanged), nullptr);
    TRect<double> crop;
    view->GetCropRect(crop);
    EXPECT_EQ(Str(heard.Last(kMsgCropChanged)->rect), Str(crop));
    EXPECT_EQ(Str(steps.back()), Str(crop)) << "the last step is the crop";
    // The expected crop is converted straight from the press and release corners, without a drag,
    // so the result must not depend on the points in between.
    TRect<double> expected;
    view->CalcCropRect(LocalRect(40, 30, 220, 190), expected, nullptr);
    EXPECT_NEAR(crop.left, expected.left, 1e-9);
    EXPECT_NEAR(crop.bottom, expected.bottom, 1e-9);
}

TEST_F(ImageViewTest, SeveralCropsTheNearestOneAndTheDeleteKey)
{
    // The mode is switched before the crops are handed over as a list, and back before a single
    // crop is set at the end.
    view->SetMultiCropMode(true, false);
    TArray<Rect> rects;
    rects.AddItem(Rect{150, 150, 250, 250});  // top, left, bottom, right in crop pixels
    rects.AddItem(Rect{40, 30, 90, 38});      // 50 from the origin, top 40
    rects.AddItem(Rect{30, 40, 60, 70});      // 50 too, higher: the nearest
    view->SetCropTARect(rects, false);
    ASSERT_EQ(view->GetCrops().GetCount(), 3u);
    // Distance is measured from the origin to the top-left corner: (150, 150) is about 212 away,
    // (30, 40) and (40, 30) are both 50. The tie goes to the smaller top, and the index counts
    // from 1.
    EXPECT_EQ(view->FindNearestCropIndex(), 3);
    SPoly nearest;
    view->GetNearestCrop(&nearest);
    EXPECT_EQ(Str(nearest.bounds), "40,30,70,60");
    EXPECT_EQ(nearest.corners[2].h, 70) << "the bottom-right corner";
    EXPECT_EQ(nearest.corners[2].v, 60);
    ASSERT_NE(heard.Last(kMsgCropChanged), nullptr);
    EXPECT_EQ(Str(heard.Last(kMsgCropChanged)->rect), "40,30,70,60") << "the nearest crop is the reported one";

    // Delete takes the focused crops; the last one gone, the view says so.
    view->GetCrops()[1]->tracker->SetFocus(true);
    // On the Mac the Delete key arrives as character code 8, backspace, in the low byte of
    // `message`.
    EventRecord del{};
    del.what = keyDown;
    del.message = 8;
    EXPECT_TRUE(view->HandleKeyPress(del));
    EXPECT_EQ(view->GetCrops().GetCount(), 2u);
    // Two crops are left, yet the reported crop is empty after a deletion. The message that no
    // crops remain has to wait for the last one, as the next count shows.
    EXPECT_TRUE(heard.Last(kMsgCropChanged)->rect.IsEmpty());
    EXPECT_EQ(heard.Count(kMsgEmptyMultiCrop), 0u);
    // The array counts from 1 and closes up after a deletion, so the two survivors are numbers 1
    // and 2.
    for (ArrayIndexT i = 1; i <= 2; ++i)
        view->GetCrops()[i]->tracker->SetFocus(true);
    view->HandleKeyPress(del);
    EXPECT_EQ(view->GetCrops().GetCount(), 0u);
    EXPECT_EQ(heard.Count(kMsgEmptyMultiCrop), 1u);
    // `nearest` still holds 40,30,70,60 from above, so an empty result proves that the call
    // overwrites it when there are no crops.
    view->GetNearestCrop(&nearest);
    EXPECT_TRUE(nearest.bounds.IsEmpty());

    // Back in the single mode the nearest crop is the crop.
    view->SetMultiCropMode(false, false);
    view->SetCropRect(TRect<double>(5, 6, 70, 80), false);
    view->GetNearestCrop(&nearest);
    EXPECT_EQ(Str(nearest.bounds), "5,6,70,80");
}

TEST_F(ImageViewTest, ZoomStepsThroughItsRatiosReportsEachAndStopsAtTheEnds)
{
    // The frame size before any zoom is kept to check that the reset gives back the room taken by
    // the scroll bars.
    SDimension16 frame{};
    view->GetFrameSize(frame);
    // Index 0 is the whole preview, so the steps start at 1. Each ExecZoom(1) moves one index up
    // and sends one message, which makes the count equal to the step.
    for (SInt16 step = 1; step < CImageView::kZoomCount; ++step) {
        view->ExecZoom(1);
        EXPECT_EQ(view->GetZoomIndex(), step);
        const double ratio = CImageView::sZoomRatio[step];
        EXPECT_EQ(heard.Count(kMsgZoomed), size_t(step));
        // Zoomed, the scroll bars take their width from the frame.
        SDimension16 now{};
        view->GetFrameSize(now);
        // The bar's width is added back before multiplying, so the ratio applies to the unzoomed
        // width. With a frame of 285, a bar of 15 and a ratio of 1.5, the image would be 300 × 1.5
        // = 450 wide.
        EXPECT_EQ(ImageSize().width, SInt32(std::trunc((now.width + CImageView::kScrollBarWidth) * ratio)));
    }
    const double top = view->GetZoomRatio();
    view->ExecZoom(1);
    EXPECT_EQ(view->GetZoomRatio(), top) << "no step beyond the last";
    // The refused step sends no message either: the count stays at one for each step actually
    // taken.
    EXPECT_EQ(heard.Count(kMsgZoomed), size_t(CImageView::kZoomCount - 1));
    view->ResetZoom(false);
    EXPECT_EQ(view->GetZoomIndex(), 0);
    EXPECT_EQ(view->GetZoomRatio(), 1.0);
    SDimension16 back{};
    view->GetFrameSize(back);
    EXPECT_EQ(back.width, frame.width);
    EXPECT_EQ(ImageSize().width, frame.width);
    // An argument of 0 asks for a step out, where 1 asks for a step in.
    view->ExecZoom(0);
    EXPECT_EQ(view->GetZoomIndex(), 0) << "no step below the whole preview";
}

TEST_F(ImageViewTest, EachToolShowsItsCursorAndTheZoomItsLimits)
{
    // The zoom tool appears twice because Option turns it into zooming out, which is already at
    // its limit here. The middle and gray point tools share one cursor.
    const struct {
        EViewState state;
        UInt32 modifiers;
        SInt16 cursor;
    } cases[] = {
        {kViewCrop, 0, kCursorCrop},
        {kViewMove, 0, kCursorHand},
        {kViewZoom, 0, kCursorZoomIn},
        {kViewZoom, optionKey, kCursorZoomLimit},  // already the whole preview
        {kViewBlackPoint, 0, kCursorBlackPoint},
        {kViewMiddlePoint, 0, kCursorMiddlePoint},
        {kViewGrayPoint, 0, kCursorMiddlePoint},
        {kViewWhitePoint, 0, kCursorWhitePoint},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("state " + std::to_string(c.state) + (c.modifiers ? " with Option" : ""));
        view->SetViewState(c.state);
        // Both sides are the raw bytes of a cursor. A missing resource gives an empty vector,
        // which cannot equal the full-size one from CursorAt, so the check fails instead of
        // passing by accident.
        EXPECT_EQ(CursorAt(150, 150, c.modifiers), CursorResource(c.cursor));
    }
    view->SetViewState(kViewZoom);
    // One step in gives Option something to zoom out to, so the limit cursor must give way to the
    // zoom-out cursor.
    view->ExecZoom(1);
    EXPECT_EQ(CursorAt(150, 150, optionKey), CursorResource(kCursorZoomOut));
    // At the last index a plain click has no further step, so the limit cursor is now due without
    // Option.
    while (view->GetZoomIndex() < CImageView::kZoomCount - 1)
        view->ExecZoom(1);
    EXPECT_EQ(CursorAt(150, 150), CursorResource(kCursorZoomLimit));
    view->ResetZoom(false);
    view->SetViewState(kViewCrop);
}

TEST_F(ImageViewTest, APointToolClickPicksOnePointAndADragAnArea)
{
    view->SetViewState(kViewBlackPoint);
    // A single point means press and release in the same place with no move between, which is a
    // click.
    DragInView({{100, 120}});
    const Heard::Message* pick = heard.Last(kMsgPointSelected);
    ASSERT_NE(pick, nullptr);
    EXPECT_EQ(pick->rect.Width(), 0.0);
    EXPECT_EQ(pick->rect.Height(), 0.0);
    TRect<double> expected;
    // The picked point must be the top-left corner of the one-pixel rectangle at the click,
    // converted to crop coordinates.
    view->CalcCropRect(LocalRect(100, 120, 101, 121), expected, nullptr);
    EXPECT_DOUBLE_EQ(pick->rect.left, expected.left);
    EXPECT_DOUBLE_EQ(pick->rect.top, expected.top);
    EXPECT_EQ(CImageView::GetPointedImageView(), view);

    DragInView({{50, 60}, {80, 90}, {110, 140}});
    // Last returns a pointer into the message vector, which may move when the drag adds messages.
    // The old `pick` must not be used after the drag, so it is fetched again.
    pick = heard.Last(kMsgPointSelected);
    EXPECT_GT(pick->rect.Width(), 0.0);
    EXPECT_GT(pick->rect.Height(), 0.0);
    view->SetViewState(kViewCrop);
    // The pointed view is kept for the whole class, not per view, and leaving the point tools
    // clears it.
    EXPECT_EQ(CImageView::GetPointedImageView(), nullptr);
}

// A running preview hands the view the rows it has: only those (and the row before) are drawn,
// and a band from the first row or past the last reads nothing outside the picture.
TEST_F(ImageViewTest, AnArrivingBandIsDrawnWhereItBelongsAndNoFurther)
{
    view->SetImage(nullptr);
    window->UpdatePort();  // the view white
    CGrafPtr port = GetWindowPort(window->GetMacWindow());
    Rect frame{};
    view->CalcPortFrameRect(frame);
    const SDimension32 size = ImageSize();
    // The port is read anew on each call, so the colour is whatever has been drawn up to then.
    auto rowColour = [&](SInt32 imageRow) {
        int w = 0, h = 0;
        const std::vector<UInt8> rgb = qdtest::PortRGB(port, &w, &h);
        const int x = frame.left + 10;  // sky and grass, left of the house
        // 400 is the picture's height, so this scales a picture row to a view row: in a view image
        // 300 high, row 20 lands at 20 × 300 / 400 = 15 below the frame's top.
        const int y = frame.top + int(imageRow * size.height / 400);
        // Pixels lie row after row with three bytes each, so in a port 500 wide the pixel (10, 2)
        // starts at (2 × 500 + 10) × 3 = 3030.
        const size_t at = (size_t(y) * size_t(w) + size_t(x)) * 3;
        return std::vector<int>{rgb[at], rgb[at + 1], rgb[at + 2]};
    };
    const std::vector<int> white{255, 255, 255};

    view->SetImage(picture.get(), 0, 100);
    EXPECT_NE(rowColour(20), white) << "the first band";
    EXPECT_NE(rowColour(95), white);
    EXPECT_EQ(rowColour(130), white) << "rows not yet arrived stay as they were";
    EXPECT_EQ(rowColour(300), white);

    // The rows between 100 and 250 are skipped on purpose, so the gap can be checked for staying
    // white.
    view->SetImage(picture.get(), 250, 100000);  // the last band, its end past the picture
    EXPECT_NE(rowColour(260), white);
    EXPECT_NE(rowColour(398), white);
    EXPECT_EQ(rowColour(160), white) << "still nothing between the bands";
    // The row before a band is drawn again with it.
    view->SetImage(picture.get(), 131, 132);
    EXPECT_NE(rowColour(130), white);
}

}  // namespace

namespace {

// Pictures of the window for a person to look at (test-output/preview-*.png): the picture
// arriving band by band, a zoom step, one crop frame, several, and each tool's cursor over the
// preview (the screen's cursor drawn at the mouse).
TEST_F(ImageViewTest, PicturesOfThePreviewBandByBandZoomedCroppedAndUnderEachCursor)
{
    auto screen = [&](const std::string& name) {
        window->UpdatePort();
        EXPECT_EQ(uitest::WriteScreenPNG(OutputPath("preview-" + name + ".png")), noErr) << name;
    };
    view->SetImage(nullptr);
    window->UpdatePort();
    view->SetImage(picture.get(), 0, 140);
    // The band pictures are written without an UpdatePort in between, so each file shows what
    // SetImage itself has drawn.
    EXPECT_EQ(uitest::WriteScreenPNG(OutputPath("preview-band-1.png")), noErr);
    view->SetImage(picture.get(), 140, 260);
    EXPECT_EQ(uitest::WriteScreenPNG(OutputPath("preview-band-2.png")), noErr);
    view->SetImage(picture.get(), 260, 400);
    EXPECT_EQ(uitest::WriteScreenPNG(OutputPath("preview-band-3.png")), noErr);

    view->ExecZoom(1);
    view->ExecZoom(1);
    // The ratio becomes a whole percentage in the file name; a ratio of 1.5 would give
    // preview-zoom-150.png.
    screen("zoom-" + std::to_string(int(view->GetZoomRatio() * 100)));
    view->ResetZoom(true);

    view->SetCropRect(TRect<double>(60, 90, 240, 300), true);
    screen("one-crop");
    view->SetMultiCropMode(true, false);
    TArray<Rect> rects;
    rects.AddItem(Rect{20, 20, 150, 130});
    rects.AddItem(Rect{170, 40, 330, 150});
    rects.AddItem(Rect{60, 170, 260, 280});
    view->SetCropTARect(rects, true);
    // The third crop gets the focus so that the picture shows a focused frame.
    view->GetCrops()[3]->tracker->SetFocus(true);
    screen("several-crops");
    view->SetMultiCropMode(false, true);

    // The gray point tool is left out because its cursor is the middle point's.
    const struct {
        EViewState state;
        UInt32 modifiers;
        const char* name;
    } tools[] = {
        {kViewCrop, 0, "crop"},           {kViewMove, 0, "hand"},
        {kViewZoom, 0, "zoom-in"},        {kViewZoom, optionKey, "zoom-limit"},
        {kViewBlackPoint, 0, "black-point"}, {kViewMiddlePoint, 0, "middle-point"},
        {kViewWhitePoint, 0, "white-point"},
    };
    // The switch belongs to the test driver and not to the window, so it is turned off again after
    // the loop.
    uitest::ShowCursorOnScreen(true);
    for (const auto& t : tools) {
        view->SetViewState(t.state);
        // Both calls are needed: this one places the mouse where the cursor gets drawn, while
        // CursorAt hands the view an event to choose the shape and leaves the mouse where it is.
        events_test::SetMouseLocation(Global(150, 200));
        CursorAt(150, 200, t.modifiers);
        screen("cursor-" + std::string(t.name));
    }
    uitest::ShowCursorOnScreen(false);
    view->SetViewState(kViewCrop);
}

}  // namespace
