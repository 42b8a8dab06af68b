/*
 * Keeps one black-and-white cut-off level in step between the scan settings, the preview image and
 * the controls. The level is not cached here: GetThreshold reads it from the capability, and the
 * slider, arrows and field store it through SetThreshold. The store happens at once, while
 * thresholding the image waits for a posted message whose handler reads the level back. Controls
 * are then redrawn from the stored level with the window not listening, which keeps an update from
 * returning as a new change. Counting the crop's histogram is posted separately.
 */
#include "framework/ui/windows/CHalftoneWindow.h"

#include "framework/engine/ShowMessage.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CCapRange.h"
#include "framework/twain/UTwHelper.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/toolkit/CGammaView.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CLVSlider.h"
#include "framework/ui/windows/ToneMessages.h"
#include "framework/ui/windows/ToneReadouts.h"
#include "platform/core/TextUtils.h"
#include "platform/powerplant/UReanimator.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

// The field and its arrows share help string 2. The row count is taken from the array where the
// tips are installed, so a row can be added here alone.
const SBalloonTip sBalloonHalfone[] = {
    {'Rset', CHalftoneWindow::kHelpTagStrings, 1}, {'Clse', CHalftoneWindow::kHelpTagStrings, 4},
    {'bwEd', CHalftoneWindow::kHelpTagStrings, 2}, {'bwAr', CHalftoneWindow::kHelpTagStrings, 2},
    {'HtSS', CHalftoneWindow::kHelpTagStrings, 3},
};

const CToneWindow::SIconRow sHalfToneIcon[] = {{'whtI', 30010}, {'blaI', 30020}};

constexpr UInt32 kThresholdCapability = 0x1123;  // ICAP_THRESHOLD

// A TW_FIX32 as the capability keeps it, and back.
UInt32 WholeOf(CapValue inFix32)
{
    // The capability value carries the four bytes of the fixed-point struct, not a plain number,
    // so the bits are copied over before converting. The fraction is dropped and anything not
    // above zero gives 0: 127.5 reads as 127 and -3 as 0.
    const UInt32 word = UInt32(inFix32);
    TW_FIX32 fix;
    std::memcpy(&fix, &word, sizeof fix);
    const float value = UTwHelper::Fix32ToFloat(fix);
    return value > 0.0f ? UInt32(value) : 0u;
}

// The reverse of WholeOf. The whole part of a TW_FIX32 is a signed 16-bit number, so levels up to
// 32767 survive the round trip.
CapValue Fix32Of(UInt32 inWhole)
{
    const TW_FIX32 fix = UTwHelper::FloatToFix32(float(inWhole));
    UInt32 word = 0;
    std::memcpy(&word, &fix, sizeof word);
    return CapValue(word);
}

}  // namespace

CHalftoneWindow::CHalftoneWindow(LStream* inStream) : CToneWindow(inStream) {}

CHalftoneWindow::~CHalftoneWindow() { CloseBalloonHelp(mBalloon); }

// Null means no capability manager, or a capability that is absent or not a range. Callers fall
// back to 0 for the current and default level, and to 0 to 255 for the limits of a typed number.
CCapRange* CHalftoneWindow::ThresholdRange()
{
    CCapMgr* store = CCapMgr::GetCapMgr();
    return store ? dynamic_cast<CCapRange*>(store->GetCapability(kThresholdCapability, false)) : nullptr;
}

UInt32 CHalftoneWindow::GetThreshold() const
{
    CCapRange* range = ThresholdRange();
    return range ? WholeOf(range->GetCurrentValue()) : 0;
}

void CHalftoneWindow::FinishCreateSelf()
{
    CToneWindow::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, kWindowID);
    SetIcons(sHalfToneIcon);
    // A pane that is absent or of another class leaves its pointer null, which
    // UpdateThresholdControls tests for.
    mSlider = dynamic_cast<CLVSlider*>(FindPaneByID(kThresholdSlider));
    if (mSlider)
        mSlider->AddListener(this);
    mField = dynamic_cast<CLVEditText*>(FindPaneByID(kThresholdField));
    mCurveView = dynamic_cast<CGammaView*>(FindPaneByID(kCurveView));
}

void CHalftoneWindow::InitializeSelf()
{
    if (!mBalloon)
        mBalloon = SetBalloonHelp(this, sBalloonHalfone, short(std::size(sBalloonHalfone)), this);
    UpdateThresholdControls();
}

void CHalftoneWindow::ShowSelf()
{
    CToneWindow::ShowSelf();
    PostToneMessageOnce(tonemsg::kCalcThresholdHistogram, tonemsg::kHistogramDelayTicks);
}

void CHalftoneWindow::SetThreshold(UInt32 inThreshold, bool inImmediate)
{
    // The store has to come before the branch: the deferred message carries no value, and its
    // handler applies whatever GetThreshold returns by then. Slider moves to 100, 110 and 120
    // before it arrives end with the image thresholded at 120.
    if (CCapRange* range = ThresholdRange())
        range->SetCurrentValue(Fix32Of(inThreshold));
    if (inImmediate)
        ApplyThreshold(inThreshold);
    else
        PostToneMessageOnce(tonemsg::kApplyThreshold);
}

void CHalftoneWindow::ApplyThreshold(UInt32 inThreshold)
{
    if (CCapRange* range = ThresholdRange())
        range->SetCurrentValue(Fix32Of(inThreshold));
    // Without a tone page, target view or image, only the settings and the controls change.
    CImageView* view = mAdvTone ? mAdvTone->GetTargetImageView() : nullptr;
    if (CImage* image = view ? view->GetImage() : nullptr) {
        image->SetThreshold(inThreshold, true);
        view->Refresh();
    }
    UpdateThresholdControls();
}

void CHalftoneWindow::ShowThresholdNumber(UInt32 inThreshold)
{
    Str255 text;
    NumToString(SInt32(inThreshold), text);
    UUI::SetDescriptor(this, kThresholdField, text, false);
}

void CHalftoneWindow::UpdateThresholdControls()
{
    // A control that broadcasts while being set would otherwise come back through ListenToMessage
    // as a new SetThreshold. The guard lasts to the end of the method.
    StStopListener quiet(this);
    const UInt32 threshold = GetThreshold();
    if (mSlider)
        mSlider->SetValue(SInt32(threshold));
    if (mCurveView)
        mCurveView->SetThreshold(SInt32(threshold), true);
    UUI::SetValue(this, kThresholdArrows, SInt32(threshold));
    ShowThresholdNumber(threshold);
    if (mField)
        mField->Refresh();
}

void CHalftoneWindow::OnReset()
{
    CCapRange* range = ThresholdRange();
    SetThreshold(range ? WholeOf(range->GetDefaultValue()) : 0, true);
    UpdateThresholdControls();
}

void CHalftoneWindow::CalcThresholdHistogram(const TRect<double>& inArea, bool inClear)
{
    SToneHistograms histograms;
    CImage* image = mAdvTone ? mAdvTone->GetTargetImage(nullptr, nullptr) : nullptr;
    // Clearing takes the same path as counting, with the image withheld.
    CountToneHistograms(inClear ? nullptr : image, inArea, EToneHistogram::kProcessed, histograms);
    ShowToneHistograms(mCurveView, histograms, 1);
}

void CHalftoneWindow::OnCalcThresholdHistogram()
{
    // Tested when the message arrives, since the window may have been hidden or the mode changed
    // during the delay.
    if (IsVisible() && ToneColorMode() == kColorModeBlackWhite)
        CalcThresholdHistogram(TargetCrop(mAdvTone), false);
}

bool CHalftoneWindow::CheckField(const SConfParam& inParam)
{
    Str255 text;
    inParam.field->GetDescriptor(text);
    SInt32 typed = 0;
    StringToNum(text, &typed);
    // With limits of 0 to 255, a typed 300 is refused and the field goes back to the stored level.
    CCapRange* range = ThresholdRange();
    const UInt32 maximum = range ? WholeOf(range->GetMaxValue()) : 255;
    const UInt32 minimum = range ? WholeOf(range->GetMinValue()) : 0;
    // Compared unsigned, so a negative number is above every maximum.
    if (text[0] == 0 || UInt32(typed) > maximum || UInt32(typed) < minimum) {
        if (inParam.fromKey)
            ShowMessage(kValueRangeAlert);
        ShowThresholdNumber(GetThreshold());
        return true;
    }
    inParam.field->SetDescriptor(text);
    SetThreshold(UInt32(typed), false);
    return false;
}

void CHalftoneWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    CToneWindow::ListenToMessage(inMessage, ioParam);
    switch (inMessage) {
    case kThresholdSlider:
        if (mSlider) {
            // Raised to 0 before the cast, which would turn -1 into 4294967295.
            SetThreshold(UInt32(std::max<SInt32>(0, mSlider->GetValue())), false);
            UpdateThresholdControls();
        }
        break;
    case msg_ThresholdArrows:
        if (ioParam) {
            SetThreshold(UInt32(std::max<SInt32>(0, *static_cast<SInt32*>(ioParam))), false);
            UUI::SwitchTarget(this, kThresholdField);
            UpdateThresholdControls();
            UUI::UpdatePort(this);
        }
        break;
    case msg_ConfirmValue:
        if (auto* param = static_cast<SConfParam*>(ioParam); param && param->field &&
                                                              param->field->GetPaneID() == kThresholdField)
            param->reject = CheckField(*param);
        break;
    default:
        break;
    }
}

void CHalftoneWindow::HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2)
{
    switch (inMessage) {
    case tonemsg::kResetThreshold:
        OnReset();
        break;
    case tonemsg::kHideThresholdWindow:
        Hide();
        break;
    case tonemsg::kUpdateThresholdHistogram:
        // A count needs a visible window, a non-zero first parameter and a zero second one; any
        // other combination clears the histogram at once.
        if (inParam2 == 0 && IsVisible() && inParam1 != 0)
            RepostToneMessage(tonemsg::kCalcThresholdHistogram);
        else
            CalcThresholdHistogram(TRect<double>(), true);
        break;
    case tonemsg::kCalcThresholdHistogram:
        OnCalcThresholdHistogram();
        break;
    case tonemsg::kApplyThreshold:
        ApplyThreshold(GetThreshold());
        break;
    case tonemsg::kChangeToneMode:
        break;
    default:
        break;
    }
}
