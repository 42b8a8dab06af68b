/*
 * Edits a black, middle and white point for each channel and turns them into the channel's tone
 * curve. Points come from dragged handles, typed numbers or a tone record, pass the test in
 * StorePoints, and reach CalcCurveFromBlackMiddleWhite either at once or through a posted message
 * that rebuilds the current channel. The handle view supplies the midtone when an end moves, so it
 * has to hold the channel being edited. During a drag only the numbers follow; points and curve
 * change on release. Controls are written with broadcasts or listening stopped, so that they do
 * not return as edits.
 */
#include "framework/ui/windows/CHistWindow.h"

#include "framework/engine/ShowMessage.h"
#include "framework/image/UImage.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/toolkit/CGammaView.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CHistControl.h"
#include "framework/ui/windows/ToneMessages.h"
#include "framework/ui/windows/ToneReadouts.h"
#include "platform/core/TextUtils.h"
#include "platform/powerplant/UReanimator.h"

#include <algorithm>
#include <iterator>

namespace {

// Signed and 64 bits wide, so that sums with the UInt32 points can go below zero: a white of 8
// less the gap of 10 is -2, where unsigned arithmetic would wrap to a huge number.
constexpr SInt64 kTop = 255;
constexpr SInt64 kEndsGap = CHistControl::kEndsGap;
constexpr SInt64 kMidtoneGap = CHistControl::kMidtoneGap;

const SBalloonTip sBalloonHist[] = {
    {'Gray', CToneWindow::kHelpTagStrings, 30}, {'Rset', CToneWindow::kHelpTagStrings, 31},
    {'Clse', CToneWindow::kHelpTagStrings, 32}, {'Chnl', CToneWindow::kHelpTagStrings, 6},
    {'TnBB', CToneWindow::kHelpTagStrings, 15}, {'TnHB', CToneWindow::kHelpTagStrings, 15},
    {'TnBM', CToneWindow::kHelpTagStrings, 16}, {'TnHM', CToneWindow::kHelpTagStrings, 16},
    {'TnBW', CToneWindow::kHelpTagStrings, 17}, {'TnHW', CToneWindow::kHelpTagStrings, 17},
    {'ArHB', CToneWindow::kHelpTagStrings, 15}, {'ArHM', CToneWindow::kHelpTagStrings, 16},
    {'ArHW', CToneWindow::kHelpTagStrings, 17},
};

const CToneWindow::SIconRow sHistIcons[] = {{'TnBB', 20111}, {'TnBM', 20112}, {'TnBW', 20113}, {'Gray', 30030}, {'coSe', 30040}};

// Values outside the scale stop at its ends: 300 gives 255, where a bare cast would wrap to 44.
UInt8 Level(SInt64 inValue) { return UInt8(std::clamp<SInt64>(inValue, 0, kTop)); }

}  // namespace

CHistWindow::CHistWindow(LStream* inStream) : CToneWindow(inStream) {}

CHistWindow::~CHistWindow() { CloseBalloonHelp(mBalloon); }

void CHistWindow::FinishCreateSelf()
{
    CToneWindow::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, kWindowID);
    SetIcons(sHistIcons);
    // The handles and the curve view may each be null after this; the methods below test for it
    // and still keep the points and fields going.
    mHandles = dynamic_cast<CHistControl*>(FindPaneByID(kHandles));
    if (mHandles)
        mHandles->AddListener(this);
    mCurveView = dynamic_cast<CGammaView*>(FindPaneByID(kCurveView));
}

// ---- The points.

void CHistWindow::SetBlackMiddleWhitePoint(SInt16 inChannel, UInt32 inBlack, UInt32 inMiddle, UInt32 inWhite,
                                           const UInt32* inBalance, bool inImmediate, bool inNotify)
{
    if (!IsChannel(inChannel))
        return;
    // Points and balance are stored independently: refused points leave the old ones in place, yet
    // the balance is still taken and the curve rebuilt. A caller that passes mBalance itself keeps
    // the balance as it is.
    StorePoints(inChannel, inBlack, inMiddle, inWhite);
    if (inBalance && inBalance != mBalance)
        for (SInt16 c = 0; c < kChannels; ++c)
            mBalance[c] = Level(inBalance[c]);
    // The posted message carries neither the channel nor inNotify: its handler rebuilds the curve
    // of mCurrent and notifies the tone page.
    if (inImmediate)
        CalcCurveFromBlackMiddleWhite(inChannel, inNotify);
    else
        PostToneMessageOnce(tonemsg::kRecalcHistogram);
}

// Takes all three points or none. Values above 255 are dropped before the casts to SInt32, so a
// huge unsigned number cannot pass as a negative one. The channel is used as an index unchecked,
// so callers must have tested it.
void CHistWindow::StorePoints(SInt16 inChannel, UInt32 inBlack, UInt32 inMiddle, UInt32 inWhite)
{
    if (inBlack > kTop || inMiddle > kTop || inWhite > kTop ||
        !AreTonePointsSound(SInt32(inBlack), SInt32(inMiddle), SInt32(inWhite)))
        return;
    mBlack[inChannel] = inBlack;
    mMiddle[inChannel] = inMiddle;
    mWhite[inChannel] = inWhite;
}

void CHistWindow::CalcCurveFromBlackMiddleWhite(SInt16 inChannel, bool inNotify)
{
    if (!IsChannel(inChannel))
        return;
    static constexpr UInt32 kNeutral[kChannels] = {kBalanceNeutral, kBalanceNeutral, kBalanceNeutral, kBalanceNeutral};
    UInt8 red[256], green[256], blue[256];
    // One call fills three curves, of which a single one is shown: the master and red channels
    // read the red array, green and blue their own. The master is built with a neutral balance, so
    // the grey balance affects the colour channels alone.
    UImage::CurveFromBlackMiddleWhite(red, green, blue, mBlack[inChannel], mMiddle[inChannel], mWhite[inChannel],
                                      inChannel == kMaster ? kNeutral : mBalance, nullptr);
    const UInt8* curve = inChannel <= 1 ? red : inChannel == 2 ? green : blue;
    if (mCurveView)
        mCurveView->SetCurve(inChannel, curve, true);
    if (inNotify && mAdvTone)
        mAdvTone->OnCalcToneCurve(true);
}

// Returns the value as given or, when it is too high, the nearest limit, in which case nothing is
// stored. With white at 200 the highest black is 190, so 195 returns 190 and leaves the point
// alone.
UInt32 CHistWindow::SetBlackPoint(SInt16 inChannel, UInt32 inValue, bool inAlert, bool inUpdate)
{
    if (!IsChannel(inChannel))
        return inValue;
    const SInt64 white = mWhite[inChannel];
    if (SInt64(inValue) > white - kEndsGap) {
        if (inAlert)
            ShowMessage(kValueRangeAlert);
        return UInt32(white - kEndsGap);
    }
    // This middle stands only when there is no handle view. The ends' gap of 10 is twice the
    // midtone gap of 5, so the lower bound cannot pass the upper one: black 190 and white 200 make
    // both 195.
    UInt32 middle = UInt32(std::clamp<SInt64>(mMiddle[inChannel], inValue + kMidtoneGap, white - kMidtoneGap));
    if (mHandles) {
        // The handle view works out the midtone from its own highlight and ratio. Unstopped, its
        // broadcasts would reach ListenToMessage as if the user were dragging.
        StStopBroadcaster quiet(mHandles);
        mHandles->SetShadow(UInt8(inValue), true);
        middle = mHandles->GetMidtone();
    }
    SetBlackMiddleWhitePoint(inChannel, inValue, middle, UInt32(white), mBalance, false, inUpdate);
    if (inUpdate)
        UpdateBlackMiddleWhiteControls(inChannel, false);
    return inValue;
}

// The counterpart of SetBlackPoint, with two limits. Above 255 it returns 255, and too near black
// it returns black + 10: with black at 20, a white of 25 returns 30. Neither case stores anything.
UInt32 CHistWindow::SetWhitePoint(SInt16 inChannel, UInt32 inValue, bool inAlert, bool inUpdate)
{
    if (!IsChannel(inChannel))
        return inValue;
    const SInt64 black = mBlack[inChannel];
    if (SInt64(inValue) < black + kEndsGap || inValue > kTop) {
        if (inAlert)
            ShowMessage(kValueRangeAlert);
        return UInt32(inValue > kTop ? kTop : black + kEndsGap);
    }
    UInt32 middle = UInt32(std::clamp<SInt64>(mMiddle[inChannel], black + kMidtoneGap, inValue - kMidtoneGap));
    if (mHandles) {
        StStopBroadcaster quiet(mHandles);
        mHandles->SetHighlight(UInt8(inValue), true);
        middle = mHandles->GetMidtone();
    }
    SetBlackMiddleWhitePoint(inChannel, UInt32(black), middle, inValue, mBalance, false, inUpdate);
    if (inUpdate)
        UpdateBlackMiddleWhiteControls(inChannel, false);
    return inValue;
}

UInt32 CHistWindow::SetMiddlePoint(SInt16 inChannel, UInt32 inValue, bool inAlert, bool inUpdate)
{
    if (!IsChannel(inChannel))
        return inValue;
    const SInt64 black = mBlack[inChannel], white = mWhite[inChannel];
    if (SInt64(inValue) < black + kMidtoneGap || SInt64(inValue) > white - kMidtoneGap) {
        if (inAlert)
            ShowMessage(kValueRangeAlert);
        return UInt32(SInt64(inValue) < black + kMidtoneGap ? black + kMidtoneGap : white - kMidtoneGap);
    }
    UInt32 middle = inValue;
    if (mHandles) {
        StStopBroadcaster quiet(mHandles);
        // A chosen middle sets a new ratio, which later moves of black or white keep. Black 0,
        // middle 50 and white 200 give a ratio of 4; moving white to 100 then puts the middle at
        // 25.
        mHandles->SetMidtone(UInt8(inValue), true);
        middle = mHandles->GetMidtone();
    }
    SetBlackMiddleWhitePoint(inChannel, UInt32(black), middle, UInt32(white), mBalance, false, inUpdate);
    if (inUpdate)
        UpdateBlackMiddleWhiteControls(inChannel, false);
    return middle;
}

// Brings the handles to a channel's points without following, so the three levels land exactly as
// stored. The ratio is left alone and still belongs to the midtone last set with inRecalc.
void CHistWindow::LoadHandles(SInt16 inChannel)
{
    if (!mHandles || !IsChannel(inChannel))
        return;
    StStopBroadcaster quiet(mHandles);
    mHandles->SetShadow(UInt8(mBlack[inChannel]), false);
    mHandles->SetHighlight(UInt8(mWhite[inChannel]), false);
    mHandles->SetMidtone(UInt8(mMiddle[inChannel]), false);
}

void CHistWindow::ShowPointNumber(PaneIDT inField, UInt32 inValue)
{
    Str255 text;
    NumToString(SInt32(inValue), text);
    UUI::SetDescriptor(this, inField, text, false);
}

void CHistWindow::UpdateBlackMiddleWhiteControls(SInt16 inChannel, bool inRecalc)
{
    if (!IsChannel(inChannel))
        return;
    StStopListener quiet(this);
    if (mHandles) {
        // Order matters: setting the ends moves the midtone by the old ratio, and the stored
        // middle, written last, overrules that. Callers pass inRecalc as true when the channel or
        // its points were replaced, so that the ratio fits them, and as false after one edited
        // point, so that rounding does not alter it.
        mHandles->SetShadow(UInt8(mBlack[inChannel]), true);
        mHandles->SetHighlight(UInt8(mWhite[inChannel]), true);
        mHandles->SetMidtone(UInt8(mMiddle[inChannel]), inRecalc);
        mHandles->Refresh();
    }
    const std::pair<PaneIDT, UInt32> fields[] = {
        {kBlackField, mBlack[inChannel]}, {kMiddleField, mMiddle[inChannel]}, {kWhiteField, mWhite[inChannel]}};
    for (const auto& [id, value] : fields) {
        ShowPointNumber(id, value);
        // The field's user constant holds the value it last showed.
        if (LPane* field = FindPaneByID(id); field && UInt32(field->GetUserCon()) != value) {
            field->SetUserCon(URefCon(value));
            field->Refresh();
        }
    }
}

void CHistWindow::OnHandlesReleased()
{
    if (!mHandles)
        return;
    // The three levels may be refused as a set; the curve is then rebuilt from the points already
    // stored.
    StorePoints(mCurrent, mHandles->GetShadow(), mHandles->GetMidtone(), mHandles->GetHighlight());
    // The channel's own curve, as every rebuild shows it.
    CalcCurveFromBlackMiddleWhite(mCurrent, true);
}

bool CHistWindow::CheckField(const SConfParam& inParam)
{
    const PaneIDT id = inParam.field->GetPaneID();
    const SInt64 black = mBlack[mCurrent], middle = mMiddle[mCurrent], white = mWhite[mCurrent];
    const SInt64 stored = id == kBlackField ? black : id == kMiddleField ? middle : white;
    Str255 text;
    inParam.field->GetDescriptor(text);
    SInt32 typed = 0;
    StringToNum(text, &typed);
    const SInt64 v = typed;
    // With black 20 and white 200 this takes 0 to 190 for black, 25 to 195 for the middle and 30
    // to 255 for white.
    const bool accepted = id == kBlackField    ? v >= 0 && v <= white - kEndsGap
                          : id == kMiddleField ? v >= black + kMidtoneGap && v <= white - kMidtoneGap
                                               : v >= black + kEndsGap && v <= kTop;
    if (!accepted) {
        if (inParam.fromKey)
            ShowMessage(kValueRangeAlert);
        ShowPointNumber(id, UInt32(stored));
        inParam.field->Refresh();
        return true;
    }
    // An unchanged number is only written back in its plain form, so 0128 shows as 128 and no
    // rebuild is posted.
    if (v == stored)
        ShowPointNumber(id, UInt32(v));
    else if (id == kBlackField)
        SetBlackPoint(mCurrent, UInt32(v), false, true);
    else if (id == kMiddleField)
        SetMiddlePoint(mCurrent, UInt32(v), true, true);
    else
        SetWhitePoint(mCurrent, UInt32(v), false, true);
    return false;
}

// ---- The channels and the window.

void CHistWindow::InitializeSelf()
{
    // Keeps a second call from installing the tips again; the destructor closes them.
    if (!mBalloon)
        mBalloon = SetBalloonHelp(this, sBalloonHist, short(std::size(sBalloonHist)), this);
    SetBlackMiddleWhitePoint(mCurrent, mBlack[mCurrent], mMiddle[mCurrent], mWhite[mCurrent], mBalance, true, true);
    UpdateBlackMiddleWhiteControls(mCurrent, true);
}

void CHistWindow::RecomputeCurve()
{
    // Feeds the stored points back in unchanged. It has to be immediate, because the posted
    // message would rebuild the current channel alone.
    RecomputeChannels(mCurrent, [this](SInt16 channel, bool notify) {
        SetBlackMiddleWhitePoint(channel, mBlack[channel], mMiddle[channel], mWhite[channel], mBalance, true, notify);
    });
}

void CHistWindow::OnChannel(SInt32 inValue)
{
    // The ratio is taken again because the new channel has a midtone of its own.
    if (SelectChannel(inValue, mCurveView))
        UpdateBlackMiddleWhiteControls(mCurrent, true);
}

void CHistWindow::OnReset()
{
    // The balance goes first: the calls below pass mBalance itself, and the colour curves are
    // built from what it holds at that moment.
    std::fill(std::begin(mBalance), std::end(mBalance), kBalanceNeutral);
    mCurrent = kMaster;
    ResetChannels([this](SInt16 channel, bool notify) {
        SetBlackMiddleWhitePoint(channel, kBlackDefault, kMiddleDefault, kWhiteDefault, mBalance, true, notify);
    });
    // If a point tool is active, the view goes back to the state it had before, or to cropping
    // when there is no target view.
    if (mAdvTone && CImageView::IsPointToolMode(mAdvTone->GetViewState())) {
        CImageView* view = mAdvTone->GetTargetImageView();
        mAdvTone->SetViewState(view ? view->GetbeforeState() : kViewCrop);
    }
    ReleaseEyedroppers();
    UUI::UpdatePort(this);
}

void CHistWindow::ChangeToneMode(bool inColor)
{
    // Hiding does not end the method: the parts are still switched, so the window is already set
    // for the mode when it is shown again.
    if (ToneColorMode() == kColorModeBlackWhite)
        Hide();
    if (inColor) {
        UUI::Show(this, kColorPart);
        UUI::Hide(this, kGrayPart);
    } else {
        UUI::Show(this, kGrayPart);
        UUI::Hide(this, kColorPart);
    }
    CToneWindow::ChangeToneMode(inColor);
}

void CHistWindow::ShowSelf()
{
    CToneWindow::ShowSelf();
    PostToneMessageOnce(tonemsg::kCalcHistogram, tonemsg::kHistogramDelayTicks);
}

void CHistWindow::HideSelf()
{
    CToneWindow::HideSelf();
    // Hiding the window also gives up the point tool, which would otherwise stay active with no
    // window to receive its points.
    LeavePointTool();
}

void CHistWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    CToneWindow::ListenToMessage(inMessage, ioParam);
    switch (inMessage) {
    case CHistControl::msg_ShadowChanged:
    case CHistControl::msg_MidtoneChanged:
    case CHistControl::msg_HighlightChanged:
        // The field follows the handle; the points change when the drag ends.
        if (ioParam) {
            const PaneIDT field = inMessage == CHistControl::msg_ShadowChanged   ? kBlackField
                                  : inMessage == CHistControl::msg_MidtoneChanged ? kMiddleField
                                                                                  : kWhiteField;
            // The parameter points at a single byte in the handle view, so it is read as UInt8,
            // not as the SInt32 the eyedropper buttons send.
            ShowPointNumber(field, *static_cast<UInt8*>(ioParam));
            if (LPane* pane = FindPaneByID(field))
                pane->Refresh();
        }
        break;
    case CHistControl::msg_HandleReleased:
        OnHandlesReleased();
        break;
    case kBlackDropper:
    case kMiddleDropper:
    case kWhiteDropper:
    case kGreyDropper:
        if (ioParam)
            OnEyedropper(inMessage, *static_cast<SInt32*>(ioParam));
        break;
    case msg_ConfirmValue:
        if (auto* param = static_cast<SConfParam*>(ioParam); param && param->field) {
            const PaneIDT field = param->field->GetPaneID();
            // Other fields leave reject untouched, so an answer already in the block stands.
            if (field == kBlackField || field == kMiddleField || field == kWhiteField)
                param->reject = CheckField(*param);
        }
        break;
    default:
        break;
    }
}

void CHistWindow::HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2)
{
    switch (inMessage) {
    case tonemsg::kCalcHistogram:
        OnCalcHistogram();
        break;
    case tonemsg::kRecalcHistogram:
        CalcCurveFromBlackMiddleWhite(mCurrent, true);
        break;
    case tonemsg::kRecomputeHistogram:
        RecomputeCurve();
        break;
    case tonemsg::kResetHistogram:
        OnReset();
        break;
    case tonemsg::kLeavePointTool:
        LeavePointTool();
        break;
    case tonemsg::kUpdateHistogram:
        // Only a visible window with a non-zero first parameter and a zero second one counts
        // again; otherwise the histogram is cleared at once.
        if (inParam2 == 0 && IsVisible() && inParam1 != 0)
            RepostToneMessage(tonemsg::kCalcHistogram);
        else
            CalcHistogram(TRect<double>(), true);
        break;
    case tonemsg::kApplyToneInfo: {
        // The record is read in place through the pointer, so it must still exist when the message
        // is handled.
        const auto* info = reinterpret_cast<const SToneInfo*>(inParam1);
        if (!info)
            break;
        const bool takeChannel = TakeRecordChannel(info->histogramChannel, inParam2 != 0);
        // A separate array is needed because SetBlackMiddleWhitePoint copies a balance only when
        // it is not handed mBalance itself. An unsound entry keeps the current balance of its
        // channel.
        UInt32 balance[kChannels];
        for (SInt16 c = 0; c < kChannels; ++c)
            balance[c] = IsGreyBalanceSound(info->greyBalance[c]) ? UInt32(info->greyBalance[c]) : mBalance[c];
        // A channel whose points would break their order keeps its own.
        for (SInt16 c = 0; c < kChannels; ++c) {
            const bool sound = AreTonePointsSound(info->black[c], info->middle[c], info->white[c]);
            SetBlackMiddleWhitePoint(c, sound ? UInt32(info->black[c]) : mBlack[c],
                                     sound ? UInt32(info->middle[c]) : mMiddle[c],
                                     sound ? UInt32(info->white[c]) : mWhite[c], balance, true, true);
        }
        // Runs after the loop, once the points of all channels are in place, and takes the ratio
        // from the current channel's new points.
        UpdateBlackMiddleWhiteControls(mCurrent, true);
        if (takeChannel)
            ShowChannel(mCurrent);
        break;
    }
    default:
        HandleCommonToneMessage(inMessage, inParam1);
        break;
    }
}
