/*
 * Keeps a brightness and a contrast for each channel and turns each pair into a curve. Input from
 * sliders, arrows and fields arrives in ListenToMessage, goes through SetBrightnessContrast, which
 * limits and stores it, and is then written back to the controls by UpdateBCControls. Such input
 * leaves the curve to a later kRecalcBriCont message, whereas records, resets and recomputations
 * build it at once. The deferred message carries neither channel nor notify flag: its handler
 * works on mCurrent, so work on several channels must use the immediate way.
 */
#include "framework/ui/windows/CBriContWindow.h"

#include "framework/engine/ShowMessage.h"
#include "framework/image/UImage.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/toolkit/CGammaView.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/CLVEditText.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CLVSlider.h"
#include "framework/ui/windows/ToneMessages.h"
#include "platform/core/TextUtils.h"
#include "platform/powerplant/UReanimator.h"

#include <algorithm>
#include <iterator>

namespace {

// The fields show internal - 128.
constexpr SInt32 kShownMinimum = -127;
constexpr SInt32 kShownMaximum = 127;

// The slider, the field and the arrows of one value share a help string: 8 for contrast, 9 for
// brightness.
const SBalloonTip sBalloonBriCont[] = {
    {'vExp', CToneWindow::kHelpTagStrings, 24}, {'Rset', CToneWindow::kHelpTagStrings, 25}, {'Clse', CToneWindow::kHelpTagStrings, 26}, {'Chnl', CToneWindow::kHelpTagStrings, 6},
    {'TnCo', CToneWindow::kHelpTagStrings, 8},  {'TnBr', CToneWindow::kHelpTagStrings, 9},  {'TnCe', CToneWindow::kHelpTagStrings, 8},  {'TnBe', CToneWindow::kHelpTagStrings, 9},
    {'arCe', CToneWindow::kHelpTagStrings, 8},  {'arBe', CToneWindow::kHelpTagStrings, 9},
};

const CToneWindow::SIconRow sBrightnessContrastIcons[] = {{'bdLi', 30001}, {'bhLi', 30000}, {'cdLi', 30003}, {'chLi', 30002}};

UInt32 BriContInRange(UInt32 inValue)
{
    // The value is unsigned, so a negative number has to be raised to 0 before it is converted.
    // Otherwise -1 would turn into 4294967295 and end up as 255 instead of 1.
    return std::clamp(inValue, CBriContWindow::kMinimum, CBriContWindow::kMaximum);
}

void ShowBriContNumber(LView* inView, PaneIDT inField, SInt32 inNumber)
{
    Str255 text;
    NumToString(inNumber, text);
    UUI::SetDescriptor(inView, inField, text, false);
}

}  // namespace

CBriContWindow::CBriContWindow(LStream* inStream) : CToneWindow(inStream) {}

CBriContWindow::~CBriContWindow() { CloseBalloonHelp(mBalloon); }

void CBriContWindow::FinishCreateSelf()
{
    CToneWindow::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, kWindowID);
    SetIcons(sBrightnessContrastIcons);
    mBrightnessSlider = dynamic_cast<CLVSlider*>(FindPaneByID(kBrightnessSlider));
    mContrastSlider = dynamic_cast<CLVSlider*>(FindPaneByID(kContrastSlider));
    // The sliders get this window as listener here, in addition to the controls linked from the
    // window's resource above. Either may be missing; later uses test for null.
    for (CLVSlider* slider : {mBrightnessSlider, mContrastSlider})
        if (slider)
            slider->AddListener(this);
    mCurveView = dynamic_cast<CGammaView*>(FindPaneByID(kCurveView));
    OnExpandView(Button_Off);
}

void CBriContWindow::SetBrightnessContrast(SInt16 inChannel, UInt32 inBrightness, UInt32 inContrast, bool inImmediate,
                                           bool inNotify)
{
    if (!IsChannel(inChannel))
        return;
    mBrightness[inChannel] = BriContInRange(inBrightness);
    mContrast[inChannel] = BriContInRange(inContrast);
    // The values are already stored when the message is posted, so the handler reads the latest
    // pair however many changes came before it. inNotify counts only in the immediate case; the
    // deferred one always notifies.
    if (inImmediate)
        CalcCurveFromBC(inChannel, inNotify);
    else
        PostToneMessageOnce(tonemsg::kRecalcBriCont);
}

void CBriContWindow::CalcCurveFromBC(SInt16 inChannel, bool inNotify)
{
    if (!IsChannel(inChannel))
        return;
    UInt8 curve[256];
    // The 1.0 is a neutral gamma, so the curve depends on brightness and contrast alone.
    UImage::CurveFromBCG(curve, SInt32(mBrightness[inChannel]), SInt32(mContrast[inChannel]), 1.0, nullptr);
    ShowCurve(mCurveView, inChannel, curve, inNotify);
}

void CBriContWindow::UpdateBCControls(SInt16 inChannel)
{
    if (!IsChannel(inChannel))
        return;
    // ListenToMessage itself calls this method after a change. If the window kept listening,
    // setting a control here could come back as a new input.
    StStopListener quiet(this);
    const SInt32 brightness = SInt32(mBrightness[inChannel]), contrast = SInt32(mContrast[inChannel]);
    if (mBrightnessSlider)
        mBrightnessSlider->SetValue(brightness);
    if (mContrastSlider)
        mContrastSlider->SetValue(contrast);
    UUI::SetValue(this, kBrightnessArrows, brightness);
    UUI::SetValue(this, kContrastArrows, contrast);
    // Sliders and arrows take the internal value, the fields the shown one: internal 100 appears
    // as -28.
    ShowBriContNumber(this, kBrightnessField, brightness - SInt32(kNeutral));
    ShowBriContNumber(this, kContrastField, contrast - SInt32(kNeutral));
}

void CBriContWindow::ListenToMessage(MessageT inMessage, void* ioParam)
{
    CToneWindow::ListenToMessage(inMessage, ioParam);
    switch (inMessage) {
    case kBrightnessSlider:
    case kContrastSlider:
        // Either slider stores the whole pair. Where a slider is missing, the stored value is kept
        // for its half.
        SetBrightnessContrast(mCurrent, mBrightnessSlider ? UInt32(mBrightnessSlider->GetValue()) : mBrightness[mCurrent],
                              mContrastSlider ? UInt32(mContrastSlider->GetValue()) : mContrast[mCurrent], false, true);
        UpdateBCControls(mCurrent);
        break;
    case msg_BrightnessArrows:
        if (ioParam) {
            // Raised to 0 while still signed; the range check then makes it 1, the smallest
            // internal value.
            SetBrightnessContrast(mCurrent, UInt32(std::max<SInt32>(0, *static_cast<SInt32*>(ioParam))),
                                  mContrast[mCurrent], false, true);
            UUI::SwitchTarget(this, kBrightnessField);
            UpdateBCControls(mCurrent);
        }
        break;
    case msg_ContrastArrows:
        if (ioParam) {
            SetBrightnessContrast(mCurrent, mBrightness[mCurrent],
                                  UInt32(std::max<SInt32>(0, *static_cast<SInt32*>(ioParam))), false, true);
            UUI::SwitchTarget(this, kContrastField);
            UpdateBCControls(mCurrent);
        }
        break;
    case msg_ConfirmValue:
        if (auto* param = static_cast<SConfParam*>(ioParam); param && param->field) {
            const PaneIDT field = param->field->GetPaneID();
            // The answer travels back to the sender in the record: reject is set only for this
            // window's two fields and left alone for others.
            if (field == kBrightnessField || field == kContrastField)
                param->reject = CheckField(*param);
        }
        break;
    default:
        break;
    }
}

bool CBriContWindow::CheckField(const SConfParam& inParam)
{
    const bool brightness = inParam.field->GetPaneID() == kBrightnessField;
    // The old value is brought to shown units first, so that it can be compared with the typed
    // number and put back as it is.
    const SInt32 old = SInt32(brightness ? mBrightness[mCurrent] : mContrast[mCurrent]) - SInt32(kNeutral);
    Str255 text;
    inParam.field->GetDescriptor(text);
    SInt32 typed = 0;
    StringToNum(text, &typed);
    // The shown limits match the internal ones: -127 is 1 and 127 is 255. A number outside them is
    // refused and the old one returns to the field, but the alert appears only when the
    // confirmation came from a key.
    if (typed < kShownMinimum || typed > kShownMaximum) {
        if (inParam.fromKey)
            ShowMessage(kValueRangeAlert);
        ShowBriContNumber(this, inParam.field->GetPaneID(), old);
        return true;
    }
    if (typed == old) {
        // The number is unchanged, so nothing is stored or recomputed; the field is only
        // rewritten, which turns text such as 007 into 7.
        ShowBriContNumber(this, inParam.field->GetPaneID(), typed);
    } else {
        // A typed -28 becomes 100 here. The range test above guarantees that the sum is not
        // negative.
        const UInt32 internal = UInt32(typed + SInt32(kNeutral));
        SetBrightnessContrast(mCurrent, brightness ? internal : mBrightness[mCurrent],
                              brightness ? mContrast[mCurrent] : internal, false, true);
        UpdateBCControls(mCurrent);
    }
    inParam.field->SelectAll();
    UUI::UpdatePort(this);
    return false;
}

void CBriContWindow::HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2)
{
    switch (inMessage) {
    case tonemsg::kRecalcBriCont:
        CalcCurveFromBC(mCurrent, true);
        break;
    case tonemsg::kResetBriCont:
        OnReset();
        break;
    case tonemsg::kApplyToneInfo: {
        const auto* info = reinterpret_cast<const SToneInfo*>(inParam1);
        if (!info)
            break;
        // The record's channel is settled before the loop, as the controls and the curve display
        // below follow mCurrent.
        const bool takeChannel = TakeRecordChannel(info->briContChannel, inParam2 != 0);
        // Every channel is rebuilt at once, because a deferred message would only reach the
        // current one. Negative numbers in the record are raised to 0 before the unsigned
        // conversion and so end as 1.
        for (SInt16 channel = kMaster; channel < kChannels; ++channel)
            SetBrightnessContrast(channel, UInt32(std::max<SInt32>(0, info->brightness[channel])),
                                  UInt32(std::max<SInt32>(0, info->contrast[channel])), true, true);
        UpdateBCControls(mCurrent);
        if (takeChannel)
            ShowChannel(mCurrent);
        break;
    }
    default:
        HandleCommonToneMessage(inMessage, inParam1);
        break;
    }
}

void CBriContWindow::InitializeSelf()
{
    // The test keeps a repeated call from making a second balloon over the first.
    if (!mBalloon)
        mBalloon = SetBalloonHelp(this, sBalloonBriCont, short(std::size(sBalloonBriCont)), this);
    // Storing the current pair again changes no value; it builds the curve for the first display.
    SetBrightnessContrast(mCurrent, mBrightness[mCurrent], mContrast[mCurrent], true, true);
    UpdateBCControls(mCurrent);
}

void CBriContWindow::RecomputeCurve()
{
    RecomputeChannels(mCurrent, [this](SInt16 channel, bool notify) {
        // The stored values are already in range and pass through unchanged, so only the curves
        // are made anew. The helper decides for each channel whether to notify.
        SetBrightnessContrast(channel, mBrightness[channel], mContrast[channel], true, notify);
    });
}

void CBriContWindow::OnChannel(SInt32 inValue)
{
    // The controls are refreshed only if SelectChannel accepts the value.
    if (SelectChannel(inValue, mCurveView))
        UpdateBCControls(mCurrent);
}

void CBriContWindow::OnReset()
{
    mCurrent = kMaster;
    ResetChannels([this](SInt16 channel, bool notify) {
        // Neutral is 128 internally, so after a reset both fields stand for 0.
        SetBrightnessContrast(channel, kNeutral, kNeutral, true, notify);
    });
}
