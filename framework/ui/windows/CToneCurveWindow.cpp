/*
 * Lets the user shape a tone curve per channel, from a menu of presets or by editing points, and
 * remembers in mKind which kind a channel holds. Control and editor broadcasts arrive through
 * ListenToMessage, numbered messages through HandleMessage; both lead to new points in the editor
 * and a matching kind. The tone section is asked through mAdvTone to recompute and reads kind and
 * editor back from this window. The editor is found in FinishCreateSelf and mAdvTone comes with
 * Initialize, so both are tested before use.
 */
#include "framework/ui/windows/CToneCurveWindow.h"

#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/toolkit/CCurveEditView.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/ToneMessages.h"
#include "platform/powerplant/UReanimator.h"

#include <iterator>
#include <vector>

namespace {

const SBalloonTip sBalloonToneCurve[] = {
    {'Rset', CToneWindow::kHelpTagStrings, 33},
    {'Clse', CToneWindow::kHelpTagStrings, 34},
    {'Chnl', CToneWindow::kHelpTagStrings, 6},
    {'TnSC', CToneWindow::kHelpTagStrings, 19},
};

// The presets' points between the end points, as (output v, input h).
const std::vector<Point>& PresetPoints(SInt32 inKind)
{
    static const std::vector<Point> sNone;
    static const std::vector<Point> sKinds[] = {
        {{103, 30}, {195, 100}},  // 2: the shadows and middle tones lifted
        {{131, 155}},             // 3: the middle tones darker
        {{40, 75}, {225, 175}},   // 4: more contrast
    };
    // Kinds 2 to 4 index the table from 0, so kind 3 picks the single point that maps input 155 to
    // output 131. Other kinds get the empty list and keep just their end points, a straight line.
    return inKind >= 2 && inKind <= 4 ? sKinds[inKind - 2] : sNone;
}

}  // namespace

CToneCurveWindow::CToneCurveWindow(LStream* inStream) : CToneWindow(inStream) {}

CToneCurveWindow::~CToneCurveWindow() { CloseBalloonHelp(mBalloon); }

void CToneCurveWindow::FinishCreateSelf()
{
    CToneWindow::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, kWindowID);
    mEditor = dynamic_cast<CCurveEditView*>(FindPaneByID(kCurveEditor));
    if (mEditor)
        mEditor->AddListener(this);
}

void CToneCurveWindow::SetKindPoints(SInt16 inChannel, SInt32 inKind)
{
    if (!mEditor)
        return;
    // The channel is reset before points are added, so that a former curve does not mix with the
    // new one.
    mEditor->Reset(inChannel);
    mEditor->AddPoint(inChannel, sDefaultBlackPoint);
    mEditor->AddPoint(inChannel, sDefaultWhitePoint);
    for (const Point& point : PresetPoints(inKind))
        mEditor->AddPoint(inChannel, point);
}

void CToneCurveWindow::ShowKind()
{
    // If the popup broadcast here, the message would come back as OnSpecialToneCurve and replace
    // the points of a user's own curve.
    StStopBroadcaster quiet(this, kCurveKindPopup);
    UUI::SetValue(this, kCurveKindPopup, mKind[mCurrent]);
}

void CToneCurveWindow::OnSpecialToneCurve(SInt32 inKind)
{
    // Stored before the tone section is called, which reads it through GetCurveKind.
    mKind[mCurrent] = UInt16(inKind);
    SetKindPoints(mCurrent, inKind);
    if (mEditor) {
        mEditor->DeselectHandle();
        mEditor->GenerateCurve(mCurrent, true);
    }
    if (mAdvTone)
        mAdvTone->OnCalcToneCurve(true);
}

void CToneCurveWindow::OnCutomCurve()
{
    mKind[mCurrent] = kToneCurveCustom;
    // The same loop is cut on the listening side: hearing the popup change would wipe the shape
    // being edited.
    StStopListener quiet(this);
    UUI::SetValue(this, kCurveKindPopup, kToneCurveCustom);
}

void CToneCurveWindow::RecomputeCurve()
{
    // The notify flag is ignored, so each rebuilt channel is generated with redraw; the tone
    // section is asked once, afterwards.
    RecomputeChannels(mCurrent, [this](SInt16 channel, bool) {
        if (mEditor)
            mEditor->GenerateCurve(channel, true);
    });
    if (mAdvTone)
        mAdvTone->OnCalcToneCurve(true);
}

void CToneCurveWindow::OnChannel(SInt32 inValue)
{
    if (!IsChannel(SInt16(inValue - 1)))
        return;
    mCurrent = SInt16(inValue - 1);
    if (mEditor) {
        mEditor->SetActiveChannel(mCurrent);
        mEditor->Refresh();
    }
    ShowKind();
}

void CToneCurveWindow::OnReset()
{
    mCurrent = kMaster;
    // Runs from channel 3 down to 0, redrawing on 0, and then calls OnChannel, whose ShowKind
    // needs the kinds already set to straight.
    ResetChannels([this](SInt16 channel, bool redraw) {
        mKind[channel] = kToneCurveStraight;
        SetKindPoints(channel, kToneCurveStraight);
        if (mEditor)
            mEditor->GenerateCurve(channel, redraw);
    });
    if (mAdvTone)
        mAdvTone->OnCalcToneCurve(true);
}

void CToneCurveWindow::InitializeSelf()
{
    // Made once, however often Initialize runs; the destructor closes it.
    if (!mBalloon)
        mBalloon = SetBalloonHelp(this, sBalloonToneCurve, short(std::size(sBalloonToneCurve)), this);
}

void CToneCurveWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    CToneWindow::ListenToMessage(inMessage, ioParam);
    switch (inMessage) {
    case kCurveKindPopup:
        if (ioParam)
            OnSpecialToneCurve(*static_cast<SInt32*>(ioParam));
        break;
    // A change in progress just marks the curve as custom; the recompute waits for
    // msg_CurveChanged.
    case CCurveEditView::msg_CurveChanging:
        OnCutomCurve();
        break;
    case CCurveEditView::msg_CurveChanged:
        if (mAdvTone)
            mAdvTone->OnCalcToneCurve(true);
        break;
    default:
        break;
    }
}

void CToneCurveWindow::HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2)
{
    switch (inMessage) {
    case tonemsg::kResetToneCurve:
        OnReset();
        break;
    case tonemsg::kApplyToneInfo: {
        const auto* info = reinterpret_cast<const SToneInfo*>(inParam1);
        if (!info)
            break;
        // Done before the loop so that ShowKind below finds the record's channel in mCurrent.
        const bool takeChannel = TakeRecordChannel(info->curveChannel, inParam2 != 0);
        for (SInt16 channel = kMaster; channel < kChannels; ++channel) {
            // A channel whose curve is damaged keeps its own; one whose kind is unknown holds
            // the user's curve.
            if (mEditor && AreCurvePointsSound(info->points[channel], info->pointCount[channel])) {
                mEditor->SetPoints(channel, info->points[channel], SInt16(info->pointCount[channel]));
                mKind[channel] = IsCurveKindSound(info->curveKind[channel]) ? info->curveKind[channel] : kToneCurveCustom;
            }
            if (mEditor)
                mEditor->GenerateCurve(channel, channel == kChannels - 1);
        }
        ShowKind();
        // The menu's broadcast leads through OnChannel to RecomputeCurve, which asks the tone
        // section to recompute.
        if (takeChannel)
            ShowChannel(mCurrent);
        break;
    }
    default:
        HandleCommonToneMessage(inMessage, inParam1);
        break;
    }
}
