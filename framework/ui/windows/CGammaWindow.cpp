/*
 * Keeps a gamma and its reciprocal for each channel, both to two decimals, and turns the gamma
 * into the channel's curve. SetGamma is the one place that stores them: it takes either of the
 * pair, limits it and derives the other. Slider and field input is stored first and its curve
 * built later through kRecalcGamma, which works on mCurrent; records, resets and recomputations
 * cover channels by building curves at once. Arrow clicks take a detour through the text field, so
 * they pass the same check as typed numbers.
 */
#include "framework/ui/windows/CGammaWindow.h"

#include "framework/engine/NumberText.h"
#include "framework/engine/ShowMessage.h"
#include "framework/image/UImage.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/toolkit/CGammaView.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CImageValue.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/toolkit/UUIKeyFilters.h"
#include "framework/ui/windows/CLVSlider.h"
#include "framework/ui/windows/ToneMessages.h"
#include "platform/powerplant/UReanimator.h"

#include <cmath>
#include <iterator>

namespace {

constexpr SInt16 kDecimals = 2;

const SBalloonTip sBalloonGamma[] = {
    {'vExp', CToneWindow::kHelpTagStrings, 27}, {'Rset', CToneWindow::kHelpTagStrings, 28}, {'Clse', CToneWindow::kHelpTagStrings, 29},
    {'Chnl', CToneWindow::kHelpTagStrings, 6},  {'TnGa', CToneWindow::kHelpTagStrings, 13}, {'TnSG', CToneWindow::kHelpTagStrings, 11},
    {'TnMG', CToneWindow::kHelpTagStrings, 12}, {'ArMG', CToneWindow::kHelpTagStrings, 12}, {'ArSG', CToneWindow::kHelpTagStrings, 11},
};
constexpr PaneIDT kGammaIconPane = 'TCha';
constexpr SInt32 kGammaIcon = 20114;

// Within 0.1 to 10; a value that is no number at all becomes the smallest.
double GammaInRange(double inValue)
{
    // Written as a negated comparison because a NaN fails every comparison: a plain test for being
    // smaller would let it through.
    if (!(inValue >= CGammaWindow::kMinimum))
        return CGammaWindow::kMinimum;
    return inValue > CGammaWindow::kMaximum ? CGammaWindow::kMaximum : inValue;
}

void ShowGammaValue(LView* inView, PaneIDT inField, double inValue)
{
    Str255 text;
    DoubleToStr(inValue, text, kDecimals);
    UUI::SetDescriptor(inView, inField, text, false);
}

}  // namespace

CGammaWindow::CGammaWindow(LStream* inStream) : CToneWindow(inStream) {}

CGammaWindow::~CGammaWindow() { CloseBalloonHelp(mBalloon); }

// Gives the nearest hundredth: 0.6667 becomes 0.6717 and is cut to 0.67, while 0.3333 becomes
// 0.3383 and is cut to 0.33. Negative values move the other way, so they round alike.
double CGammaWindow::RoundToHundredths(double inValue)
{
    // The number text cuts after the last decimal; half a hundredth more makes that the nearest.
    double value = inValue + (inValue < 0 ? -0.005 : 0.005);
    CImageValue::RoundValue(value, kDecimals);
    return value;
}

void CGammaWindow::FinishCreateSelf()
{
    CToneWindow::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, kWindowID);
    UIcons::SetIcon(this, kGammaIconPane, kGammaIcon);
    mSlider = dynamic_cast<CLVSlider*>(FindPaneByID(kGammaSlider));
    if (mSlider)
        mSlider->AddListener(this);
    // Both fields get the decimal key filter. It works on keys only, so CheckField still tests the
    // finished text.
    for (PaneIDT id : {kReciprocalField, kGammaField})
        if (auto* field = dynamic_cast<CLVEditText*>(FindPaneByID(id)))
            field->SetKeyFilter(&UUIKeyFilters::DecimalField);
    mCurveView = dynamic_cast<CGammaView*>(FindPaneByID(kCurveView));
    OnExpandView(Button_Off);
}

void CGammaWindow::SetGamma(SInt16 inChannel, double inValue, bool inReciprocal, bool inImmediate, bool inNotify)
{
    if (!IsChannel(inChannel))
        return;
    // The limits 0.1 and 10 are each other's reciprocals, so a value within them has its
    // reciprocal within them too, and the divisions below never meet zero.
    const double value = GammaInRange(inValue);
    if (inReciprocal) {
        mReciprocal[inChannel] = value;
        mGamma[inChannel] = 1.0 / value;
    } else {
        mGamma[inChannel] = value;
        mReciprocal[inChannel] = 1.0 / value;
    }
    // Rounding comes after the division, so the partner is derived from the full value. A gamma of
    // 0.333 gives 3.003 and is stored as 3.00; dividing by the rounded 0.33 would give 3.03.
    mGamma[inChannel] = RoundToHundredths(mGamma[inChannel]);
    mReciprocal[inChannel] = RoundToHundredths(mReciprocal[inChannel]);
    // As the pair is already stored, the deferred handler finds the latest gamma. It always
    // notifies, so inNotify matters only in the immediate case.
    if (inImmediate)
        CalcCurveFromGamma(inChannel, inNotify);
    else
        PostToneMessageOnce(tonemsg::kRecalcGamma);
}

void CGammaWindow::CalcCurveFromGamma(SInt16 inChannel, bool inNotify)
{
    if (!IsChannel(inChannel))
        return;
    UInt8 curve[256];
    // 128 is the neutral brightness and contrast of CBriContWindow, so the gamma alone shapes the
    // curve.
    UImage::CurveFromBCG(curve, 128, 128, mGamma[inChannel], nullptr);
    ShowCurve(mCurveView, inChannel, curve, inNotify);
}

void CGammaWindow::UpdateGammaControls(SInt16 inChannel)
{
    if (!IsChannel(inChannel))
        return;
    // The input paths in ListenToMessage end here; with the window still listening, setting the
    // slider could start them again.
    StStopListener quiet(this);
    // The gamma holds two decimals: x 100 is a whole number but for the double's last bit.
    if (mSlider)
        mSlider->SetValue(SInt32(std::lround(mGamma[inChannel] * 100.0)));
    ShowGammaValue(this, kGammaField, mGamma[inChannel]);
    ShowGammaValue(this, kReciprocalField, mReciprocal[inChannel]);
}

void CGammaWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    CToneWindow::ListenToMessage(inMessage, ioParam);
    switch (inMessage) {
    case kGammaSlider:
        if (mSlider) {
            // The slider counts in hundredths of the gamma: position 220 means 2.20, whose
            // reciprocal is stored as 0.45.
            SetGamma(mCurrent, mSlider->GetValue() / 100.0, false, false, true);
            UpdateGammaControls(mCurrent);
        }
        break;
    case msg_GammaArrows:
    case msg_ReciprocalArrows:
        if (ioParam)
            StepByArrows(inMessage == msg_ReciprocalArrows, *static_cast<SInt32*>(ioParam));
        break;
    case msg_ConfirmValue:
        if (auto* param = static_cast<SConfParam*>(ioParam); param && param->field) {
            const PaneIDT field = param->field->GetPaneID();
            if (field == kGammaField || field == kReciprocalField)
                param->reject = CheckField(*param);
        }
        break;
    default:
        break;
    }
}

// Stores nothing itself. It writes the stepped number into the field and has the field confirm it;
// the storing happens in CheckField when msg_ConfirmValue arrives.
void CGammaWindow::StepByArrows(bool inReciprocal, SInt32 inArrowsValue)
{
    const PaneIDT fieldID = inReciprocal ? kReciprocalField : kGammaField;
    UUI::SwitchTarget(this, fieldID);
    {
        // Back to 0, so that every click of the arrows gives +1 or -1.
        StStopListener quiet(this);
        UUI::SetValue(this, inReciprocal ? kReciprocalArrows : kGammaArrows, 0);
    }
    const double stored = inReciprocal ? mReciprocal[mCurrent] : mGamma[mCurrent];
    // Any arrow value below 1, zero included, steps down. Rounding after the addition keeps binary
    // remainders from building up over many clicks and from upsetting the limit test below.
    const double stepped = RoundToHundredths(stored + (inArrowsValue < 1 ? -kStep : kStep));
    // A step past a limit is dropped without an alert, and the value stays as it was. The arrows
    // are already back at 0 by then, so the next click works as usual.
    if (stepped < kMinimum || stepped > kMaximum)
        return;
    auto* field = dynamic_cast<CLVEditText*>(FindPaneByID(fieldID));
    if (!field)
        return;
    ShowGammaValue(this, fieldID, stepped);
    // The false marks a confirmation that did not come from a key.
    field->Confirm(false);
}

bool CGammaWindow::CheckField(const SConfParam& inParam)
{
    const bool reciprocal = inParam.field->GetPaneID() == kReciprocalField;
    const double stored = reciprocal ? mReciprocal[mCurrent] : mGamma[mCurrent];
    Str255 text;
    inParam.field->GetDescriptor(text);
    // The first byte of the string is its length. An empty field counts as 0, which lies below the
    // minimum and is therefore refused.
    const double typed = text[0] == 0 ? 0.0 : StrToDouble(text, true);
    // The negated form also refuses a NaN. On refusal the stored value returns to the field, with
    // an alert only if a key confirmed it.
    if (!(typed >= kMinimum && typed <= kMaximum)) {
        if (inParam.fromKey)
            ShowMessage(kValueRangeAlert);
        ShowGammaValue(this, inParam.field->GetPaneID(), stored);
        return true;
    }
    Str255 tidy;
    DoubleToStr(typed, tidy, kDecimals);
    inParam.field->SetDescriptor(tidy);
    // An unchanged number must not be stored again, because the partner would be derived anew from
    // a rounded value. With a gamma of 3.00 the reciprocal field shows 0.33; storing that would
    // move the gamma to 3.03.
    if (typed != stored) {
        SetGamma(mCurrent, typed, reciprocal, false, true);
        UpdateGammaControls(mCurrent);
    }
    return false;
}

void CGammaWindow::HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2)
{
    switch (inMessage) {
    case tonemsg::kRecalcGamma:
        CalcCurveFromGamma(mCurrent, true);
        break;
    case tonemsg::kResetGamma:
        OnReset();
        break;
    case tonemsg::kApplyToneInfo: {
        const auto* info = reinterpret_cast<const SToneInfo*>(inParam1);
        if (!info)
            break;
        // The channel comes first, since the controls and the curve display below use mCurrent.
        // The loop then builds each curve at once, as a deferred message would cover only the
        // current channel.
        const bool takeChannel = TakeRecordChannel(info->gammaChannel, inParam2 != 0);
        // The reciprocals follow from the gammas.
        for (SInt16 channel = kMaster; channel < kChannels; ++channel)
            SetGamma(channel, info->gamma[channel], false, true, true);
        UpdateGammaControls(mCurrent);
        if (takeChannel)
            ShowChannel(mCurrent);
        break;
    }
    default:
        HandleCommonToneMessage(inMessage, inParam1);
        break;
    }
}

void CGammaWindow::InitializeSelf()
{
    if (!mBalloon)
        mBalloon = SetBalloonHelp(this, sBalloonGamma, short(std::size(sBalloonGamma)), this);
    // Stores the current gamma again, mainly for its effect: the curve is built and the tone
    // section notified.
    SetGamma(mCurrent, mGamma[mCurrent], false, true, true);
    UpdateGammaControls(mCurrent);
}

void CGammaWindow::RecomputeCurve()
{
    RecomputeChannels(mCurrent, [this](SInt16 channel, bool notify) {
        // Goes through SetGamma with the stored gamma, so the reciprocal is derived again along
        // with the curve.
        SetGamma(channel, mGamma[channel], false, true, notify);
    });
}

void CGammaWindow::OnChannel(SInt32 inValue)
{
    // A value that SelectChannel turns down leaves the controls untouched.
    if (SelectChannel(inValue, mCurveView))
        UpdateGammaControls(mCurrent);
}

void CGammaWindow::OnReset()
{
    mCurrent = kMaster;
    ResetChannels([this](SInt16 channel, bool notify) {
        // The master channel has a default of its own; the colour channels share another. The
        // defaults are given as gammas, not reciprocals.
        SetGamma(channel, channel == kMaster ? kMasterDefault : kColorDefault, false, true, notify);
    });
}
