// Push buttons, check boxes, radio buttons and bevel buttons under scripted clicks: values,
// broadcasts, tracking in and out, disabled controls, simulated clicks, swallowed clicks.
#include "ControlTestSupport.h"

#include "platform/powerplant/LAttachment.h"
#include "platform/powerplant/LBevelButton.h"
#include "platform/powerplant/LCheckBox.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LGABevelButtonImp.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/LPushButton.h"
#include "platform/powerplant/LRadioButton.h"
#include "platform/ui/IconServices.h"
#include "platform/ui/Menus.h"

using namespace controltests;

namespace {

using Buttons = ControlTest;

TEST_F(Buttons, APushButtonBroadcastsACompletedClickOnly)
{
    auto* ok = new LPushButton(Info('OK  ', 20, 20, 80, 20), 'okay', P("OK"));
    Recorder r;
    ok->AddListener(&r);
    const Point in = CenterOf(ok), out = GlobalOf(ok, 40, 60);

    ClickAt(in);
    ASSERT_EQ(r.Of('okay').size(), 1u);
    // The first point is the press and the last the release. The count stays at 1 because the
    // release decides, not the press.
    MousePath({in, out, out});  // dragged off and released outside
    EXPECT_EQ(r.Of('okay').size(), 1u);
    MousePath({in, out, in, in});  // off and back on before the release
    EXPECT_EQ(r.Of('okay').size(), 2u);
    // The reverse path is no click either: a press that lands outside never starts tracking in the
    // button, even if the mouse is let go over it.
    MousePath({out, in, in});  // pressed outside the button
    EXPECT_EQ(r.Of('okay').size(), 2u);

    ok->Disable();
    ClickAt(in);
    // A simulated click obeys the enabled state just as a real one does, so the count stays at 2
    // after both.
    ok->SimulateHotSpotClick(kControlButtonPart);
    EXPECT_EQ(r.Of('okay').size(), 2u);
    ok->Enable();
    ok->HotSpotAction(kControlButtonPart, true, false);  // shown pressed while inside
    EXPECT_EQ(GetControlHilite(MacControlOf(ok)), kControlButtonPart);
    // The simulated click starts with the button still drawn pressed from the line above. It has
    // to clear that hilite as well as broadcast, which takes the count from 2 to 3.
    ok->SimulateHotSpotClick(kControlButtonPart);
    EXPECT_EQ(GetControlHilite(MacControlOf(ok)), kControlNoPart);
    EXPECT_EQ(r.Of('okay').size(), 3u);

    // A disabled super view disables the button too (latent), and enabling it back restores it.
    window->Disable();
    EXPECT_FALSE(ok->IsEnabled());
    window->Enable();
    EXPECT_TRUE(ok->IsEnabled());
}

TEST_F(Buttons, CheckBoxesToggleAndRadioButtonsTurnOnWithTheirOwnBroadcast)
{
    auto* box = new LCheckBox(Info('chk ', 20, 60, 120, 18), 'TCBx', 0, P("Descreen"));
    auto* radio = new LRadioButton(Info('rad ', 20, 90, 120, 18), 'rdio', 0, P("Film"));
    Recorder r;
    box->AddListener(&r);
    radio->AddListener(&r);

    ClickAt(CenterOf(box));
    EXPECT_EQ(box->GetValue(), 1);
    ClickAt(CenterOf(box));
    EXPECT_EQ(box->GetValue(), 0);
    // SetValue broadcasts as a click does, so the mixed value 2 shows up in the record. Three
    // clicks and this call give the four values 1, 0, 2, 1, and a click on a mixed box turns it
    // on.
    box->SetValue(kControlCheckBoxMixedValue);
    ClickAt(CenterOf(box));
    EXPECT_EQ(box->GetValue(), 1);
    auto values = r.Of('TCBx');
    ASSERT_EQ(values.size(), 4u);
    EXPECT_EQ(values[0].value, 1);
    EXPECT_EQ(values[1].value, 0);
    EXPECT_EQ(values[2].value, 2);
    EXPECT_EQ(values[3].value, 1);

    ClickAt(CenterOf(radio));
    EXPECT_EQ(radio->GetValue(), 1);
    ClickAt(CenterOf(radio));  // already on: nothing changes, nothing is said
    ASSERT_EQ(r.Of('rdio').size(), 1u);
    // A radio button that is clicked on sends two messages: its own, carrying the value, and
    // msg_ControlClicked, carrying the control itself. The check box clicks before it added none
    // of the second kind, so there is exactly one.
    auto clicked = r.Of(msg_ControlClicked);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(static_cast<LControl*>(clicked[0].param), radio);
    radio->SetValue(0);  // turning off is a value change only
    EXPECT_EQ(r.Of('rdio').size(), 2u);
    EXPECT_EQ(r.Of(msg_ControlClicked).size(), 1u);
}

// Swallows clicks when told to.
class ClickFilter : public LAttachment {
public:
    // The attachment runs for msg_Click only. The false is its execute-host flag: after it has
    // run, the host does not go on to handle the click.
    ClickFilter() : LAttachment(msg_Click, false) {}
    int seen = 0;

protected:
    void ExecuteSelf(MessageT, void*) override { ++seen; }
};

TEST_F(Buttons, AnAttachmentCanSwallowAClick)
{
    auto* ok = new LPushButton(Info('OK  ', 20, 20, 80, 20), 'okay', P("OK"));
    Recorder r;
    ok->AddListener(&r);
    auto* filter = new ClickFilter;
    ok->AddAttachment(filter);
    ClickAt(CenterOf(ok));
    EXPECT_EQ(filter->seen, 1);
    EXPECT_TRUE(r.Of('okay').empty());
    filter->SetExecuteHost(true);  // now it only watches
    filter->SetMessage(msg_AnyMessage);
    ClickAt(CenterOf(ok));
    EXPECT_EQ(r.Of('okay').size(), 1u);
}

// One row of the bevel table. The expected values and broadcast count are the same for both
// implementations; only the behavior changes them.
struct BevelCase {
    ClassIDT imp;
    SInt16 behavior;
    std::vector<SInt32> valuesAfterClicks;  // after each of three clicks
    // This does not simply count value changes. A push button broadcasts on each of its three
    // clicks though its value stays 0, while a sticky one speaks only on the click that turns it
    // on, so it gives 1.
    size_t broadcasts;
};

TEST_F(Buttons, BevelButtonsPushToggleOrStickWithEitherImplementation)
{
    const BevelCase cases[] = {
        {LBevelButton::imp_class_ID, kControlBehaviorPushbutton, {0, 0, 0}, 3},
        {LBevelButton::imp_class_ID, kControlBehaviorToggles, {1, 0, 1}, 3},
        {LBevelButton::imp_class_ID, kControlBehaviorSticky, {1, 1, 1}, 1},
        {LGABevelButtonImp::class_ID, kControlBehaviorPushbutton, {0, 0, 0}, 3},
        {LGABevelButtonImp::class_ID, kControlBehaviorToggles, {1, 0, 1}, 3},
        {LGABevelButtonImp::class_ID, kControlBehaviorSticky, {1, 1, 1}, 1},
    };
    for (const BevelCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "behavior " << c.behavior << (c.imp == 'gbbt' ? " GA" : " AM"));
        ControlButtonContentInfo text{kControlContentTextOnly, {0}};
        auto* bevel = new LBevelButton(Info('bev ', 200, 20, 60, 40), 'bevl', kControlBevelButtonNormalBevelProc,
                                       c.behavior, text, 0, 0, P("Scan"), 0, kControlBevelButtonAlignCenter, c.imp);
        Recorder r;
        bevel->AddListener(&r);
        for (SInt32 expect : c.valuesAfterClicks) {
            ClickAt(CenterOf(bevel));
            EXPECT_EQ(bevel->GetValue(), expect);
        }
        EXPECT_EQ(r.Of('bevl').size(), c.broadcasts);
        // Pressed, taken off and released outside: no change, not left pushed.
        const SInt32 before = bevel->GetValue();
        MousePath({CenterOf(bevel), GlobalOf(bevel, 30, 80), GlobalOf(bevel, 30, 80)});
        EXPECT_EQ(bevel->GetValue(), before);
        EXPECT_EQ(r.Of('bevl').size(), c.broadcasts);
        // Only the GA implementation can be asked whether it is pushed. For the other one the cast
        // gives null and the check is skipped.
        if (auto* ga = dynamic_cast<LGABevelButtonImp*>(bevel->GetControlImp())) {
            EXPECT_FALSE(ga->IsPushed());
        }
        // The next row puts its button in the same rectangle, so this one must be gone before the
        // next clicks. The Recorder is still alive here and can hear the button go.
        delete bevel;
    }
}

TEST_F(Buttons, TheDrawnBevelShowsItsStateInTheIconTransformAndFace)
{
    ControlButtonContentInfo text{kControlContentTextOnly, {0}};
    auto* bevel = new LBevelButton(Info('bev ', 200, 20, 60, 40), 'bevl', kControlBevelButtonNormalBevelProc,
                                   kControlBehaviorToggles, text, 0, 0, P("Scan"), 0, kControlBevelButtonAlignCenter,
                                   LGABevelButtonImp::class_ID);
    auto* imp = dynamic_cast<LGABevelButtonImp*>(bevel->GetControlImp());
    ASSERT_NE(imp, nullptr);
    window->Refresh();
    window->UpdatePort();
    // Reads the red byte of one pixel at x = 205, y = 25, five pixels in from the button's top
    // left corner at (200, 20). With three bytes to a pixel the offset is (25 * w + 205) * 3. A
    // lower value means a darker face.
    auto faceAt = [&] {
        int w = 0, h = 0;
        auto rgb = qdtest::PortRGB(window->GetMacPort(), &w, &h);
        return rgb[size_t(((20 + 5) * w + 205) * 3)];
    };
    const UInt8 normal = faceAt();

    // Pressed: pushed face and transform 0x4000; released outside: back to normal.
    bevel->HotSpotAction(1, true, false);
    EXPECT_TRUE(imp->IsPushed());
    EXPECT_EQ(imp->GetIconTransform(), kTransformSelected);
    // There is no Refresh or UpdatePort since the press, so HotSpotAction itself must have
    // repainted the face.
    EXPECT_LT(faceAt(), normal);
    bevel->HotSpotAction(1, false, true);
    // The call before this one reports the mouse moving from inside to outside. DoneTracking then
    // ends the press outside, which must leave neither the pushed look nor the transform behind.
    bevel->DoneTracking(1, false);
    EXPECT_FALSE(imp->IsPushed());
    EXPECT_EQ(imp->GetIconTransform(), kTransformNone);
    EXPECT_EQ(faceAt(), normal);

    bevel->Disable();
    window->Refresh();
    window->UpdatePort();
    EXPECT_EQ(imp->GetIconTransform(), kTransformDisabled);
    bevel->Enable();
    bevel->SetValue(1);  // a selected toggle shows pushed, transform back to none
    window->Refresh();
    window->UpdatePort();
    EXPECT_TRUE(imp->IsSelected());
    // The pushed look of a selected button comes from the face alone. The selected transform
    // belongs to a press in progress, so the icon is plotted plainly while the face is still
    // darker than normal.
    EXPECT_EQ(imp->GetIconTransform(), kTransformNone);
    EXPECT_LT(faceAt(), normal);

    // Content and alignment go through the data tags.
    SInt16 align = kControlBevelButtonAlignLeft;
    bevel->SetDataTag(0, kControlBevelButtonGraphicAlignTag, sizeof align, &align);
    SInt16 back = 0;
    bevel->GetDataTag(0, kControlBevelButtonGraphicAlignTag, sizeof back, &back);
    EXPECT_EQ(back, kControlBevelButtonAlignLeft);
    // A tag that the control does not know throws instead of leaving the buffer untouched without
    // a word.
    EXPECT_THROW(bevel->GetDataTag(0, 'zzzz', sizeof back, &back), LException);
}

TEST_F(Buttons, WipingTheTitleStaysInsideTheFace)
{
    ControlButtonContentInfo text{kControlContentTextOnly, {0}};
    auto* bevel = new LBevelButton(Info('bev ', 200, 20, 60, 40), 'bevl', kControlBevelButtonNormalBevelProc,
                                   kControlBehaviorPushbutton, text, 0, 0, P("Scanning"), 0,
                                   kControlBevelButtonAlignCenter, LGABevelButtonImp::class_ID);
    auto* imp = dynamic_cast<LGABevelButtonImp*>(bevel->GetControlImp());
    ASSERT_NE(imp, nullptr);
    window->Refresh();
    window->UpdatePort();
    // The calls below draw straight into the current port, so the button's focus must be set
    // first; without it the red could land elsewhere or be shifted.
    ASSERT_TRUE(bevel->FocusDraw());
    Rect face;
    imp->CalcFaceClipRect(face);
    Rect frame;
    bevel->CalcLocalFrameRect(frame);
    EXPECT_EQ(face.left, frame.left + 1);
    EXPECT_EQ(face.bottom, frame.bottom - 1);
    {
        // Saves the clip region and puts it back at the closing brace. If the face clip stayed on,
        // the red painted below would miss the frame's edge, and the edge check would prove
        // nothing.
        StClipRgnState keep;
        imp->ClipToFace();
        const Rect b = panetests::ClipBounds();
        EXPECT_TRUE(EqualRect(&b, &face));
    }
    // The title's rectangle reaches the edge of a narrow button: the wipe leaves the edge.
    const RGBColor red{0xFFFF, 0, 0};
    RGBForeColor(&red);
    PaintRect(&frame);
    imp->WipeTitle();
    int w = 0, h = 0;
    auto rgb = qdtest::PortRGB(window->GetMacPort(), &w, &h);
    // Points at the three bytes of a pixel, red first. The checks use index 1, green, because it
    // is 0 in the red paint and 0xDD in the face, so it tells wiped from unwiped.
    auto at = [&](int x, int y) { return &rgb[size_t((y * w + x) * 3)]; };
    Rect title;
    imp->CalcTitleRect(title);
    // The window's local coordinates are its port's.
    const int y = (title.top + title.bottom) / 2;
    EXPECT_EQ(at(frame.left, y)[1], 0);                            // the frame's own edge stays red
    EXPECT_EQ(at((title.left + title.right) / 2, y)[1], 0xDD);  // wiped to the face
}

TEST_F(Buttons, ABevelButtonWithAMenuBroadcastsTheChosenItem)
{
    for (ClassIDT impID : {LBevelButton::imp_class_ID, LGABevelButtonImp::class_ID}) {
        SCOPED_TRACE(impID == 'gbbt' ? "GA" : "AM");
        ControlButtonContentInfo text{kControlContentTextOnly, {0}};
        auto* bevel = new LBevelButton(Info('bev ', 200, 20, 60, 40), 'bevl', kControlBevelButtonNormalBevelProc,
                                       kControlBehaviorPushbutton, text, kMenuID, 0, P("Size"), 0,
                                       kControlBevelButtonAlignCenter, impID);
        ASSERT_NE(bevel->GetMacMenuH(), nullptr);
        Recorder r;
        bevel->AddListener(&r);
        // The choice has to be queued before the click, because ClickAt runs the whole menu
        // tracking before it returns.
        uitest::QueueMenuChoice(kMenuID, 2);
        ClickAt(CenterOf(bevel));
        ASSERT_EQ(r.Of('bevl').size(), 1u);
        // With a menu attached the broadcast carries the number of the chosen item, not the
        // button's value. A menu dismissed without a choice sends nothing, so the count below
        // remains 1.
        EXPECT_EQ(r.Of('bevl')[0].value, 2);
        EXPECT_EQ(bevel->GetCurrentMenuItem(), 2);
        uitest::QueueMenuDismissal();
        ClickAt(CenterOf(bevel));
        EXPECT_EQ(r.Of('bevl').size(), 1u);
        delete bevel;
    }
}

TEST_F(Buttons, DisabledControlsIgnoreClicks)
{
    ControlButtonContentInfo text{kControlContentTextOnly, {0}};
    // The order matters further down: controls[1] is the check box, used there because one click
    // takes it visibly from 0 to 1.
    std::vector<LControl*> controls = {
        new LPushButton(Info('push', 20, 20, 80, 20), 'push', P("OK")),
        new LCheckBox(Info('cbox', 20, 50, 120, 18), 'cbox', 0, P("Check")),
        new LRadioButton(Info('rdbt', 20, 80, 120, 18), 'rdbt', 0, P("Radio")),
        new LBevelButton(Info('bevl', 200, 20, 60, 40), 'bevl', kControlBevelButtonNormalBevelProc,
                         kControlBehaviorToggles, text),
        new LBevelButton(Info('gbev', 200, 80, 60, 40), 'gbev', kControlBevelButtonNormalBevelProc,
                         kControlBehaviorToggles, text, 0, 0, P("GA"), 0, kControlBevelButtonAlignCenter,
                         LGABevelButtonImp::class_ID),
    };
    Recorder r;
    for (LControl* c : controls) {
        c->AddListener(&r);
        c->Disable();
        ClickAt(CenterOf(c));
        EXPECT_EQ(c->GetValue(), 0);
    }
    // One Recorder listens to all five controls and must have heard nothing of any kind, so
    // neither Disable nor the clicks may broadcast.
    EXPECT_TRUE(r.heard.empty());
    // An inactive window's click only brings the window forward.
    for (LControl* c : controls)
        c->Enable();
    auto* front = new LWindow(&top, R(100, 100, 500, 700), nullptr, panetests::kDocAttrs);
    front->Show();
    // Activation changes arrive as queued events. They must be dispatched after each show, hide or
    // delete, or the window's active state would lag behind and the last click would meet the
    // wrong one.
    DispatchWaiting();
    EXPECT_FALSE(window->IsActive());
    front->Hide();
    DispatchWaiting();
    delete front;
    DispatchWaiting();
    ClickAt(CenterOf(controls[1]));
    EXPECT_EQ(controls[1]->GetValue(), 1);
}

TEST_F(Buttons, ADrawnBevelPlotsItsIconSuiteWithTheStateTransform)
{
    ControlButtonContentInfo suite{kControlContentIconSuiteRes, {0}};
    // The content type says that the union holds a resource ID, so this is the field to fill in.
    suite.u.resID = kIconID;
    auto* bevel = new LBevelButton(Info('icon', 300, 20, 60, 48), 'icon', kControlBevelButtonNormalBevelProc,
                                   kControlBehaviorPushbutton, suite, 0, 0, nullptr, 0,
                                   kControlBevelButtonAlignCenter, LGABevelButtonImp::class_ID);
    auto* imp = dynamic_cast<LGABevelButtonImp*>(bevel->GetControlImp());
    ASSERT_NE(imp, nullptr);
    EXPECT_EQ(imp->GetIconResourceID(), kIconID);
    ASSERT_NE(imp->GetIconSuiteH(), nullptr);
    // Redraws, then reads the red byte at the middle of the button: x = 300 + 60 / 2 = 330, y = 20
    // + 48 / 2 = 44. As it redraws by itself, it can be called right after a state change.
    auto centre = [&] {
        window->Refresh();
        window->UpdatePort();
        int w = 0, h = 0;
        auto rgb = qdtest::PortRGB(window->GetMacPort(), &w, &h);
        return int(rgb[size_t(((20 + 24) * w + 330) * 3)]);
    };
    EXPECT_LT(centre(), 40);  // the black icon in the middle
    bevel->Disable();
    EXPECT_GT(centre(), 60);  // dimmed
    EXPECT_EQ(imp->GetIconTransform(), kTransformDisabled);
}

}  // namespace
