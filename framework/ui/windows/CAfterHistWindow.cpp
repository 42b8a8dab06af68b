/*
 * Shows what the tone settings give together: the curves, a histogram of the displayed image and
 * the values of the pixel under the pointer. HandleMessage takes most of the work in: new tone
 * parameters go to CalcAfterCurve, while a histogram request is either cleared at once or put off
 * to a kCalcAfterHistogram message that ends in CalcAfterHistogram. OnShowPixel depends on the
 * image views reporting the pointer, which FetchPixels turns on when the window is shown or drawn
 * and off when it is hidden. The colour mode decides whether red, green and blue are shown or a
 * single grey, which is read from green.
 */
#include "framework/ui/windows/CAfterHistWindow.h"

#include "framework/image/CImage.h"
#include "framework/image/UImage.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/toolkit/CGammaView.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/ToneMessages.h"
#include "framework/ui/windows/ToneReadouts.h"
#include "platform/powerplant/UReanimator.h"

#include <iterator>

namespace {

const SBalloonTip sBalloonAfterHist[] = {
    {'Chnl', CToneWindow::kHelpTagStrings, 6},
    {'Clse', CToneWindow::kHelpTagStrings, 36},
};

constexpr SInt32 kAfterToneSettingIcon = 30050;

}  // namespace

CAfterHistWindow::CAfterHistWindow(LStream* inStream) : CToneWindow(inStream) {}

CAfterHistWindow::~CAfterHistWindow() { CloseBalloonHelp(mBalloon); }

void CAfterHistWindow::FinishCreateSelf()
{
    CToneWindow::FinishCreateSelf();
    UReanimator::LinkListenerToControls(this, this, kWindowID);
    UIcons::SetIcon(this, kSettingIcon, kAfterToneSettingIcon);
    mCurveView = dynamic_cast<CGammaView*>(FindPaneByID(kCurveView));
}

void CAfterHistWindow::InitializeSelf()
{
    if (!mBalloon)
        mBalloon = SetBalloonHelp(this, sBalloonAfterHist, short(std::size(sBalloonAfterHist)), this);
}

void CAfterHistWindow::FetchPixels(bool inOn)
{
    if (!mMainUI)
        return;
    // Views are numbered from 1 up to and including the count; a number that yields no view is
    // skipped.
    const long count = mMainUI->GetImageViewCount();
    for (long i = 1; i <= count; ++i)
        if (CImageView* view = mMainUI->GetIndImageView(i))
            view->SetFetchPixelMode(inOn);
}

void CAfterHistWindow::ShowSelf()
{
    CToneWindow::ShowSelf();
    // The count is left to a delayed message. The window may be hidden again before it arrives,
    // which is why OnCalcAfterHistogram tests the visibility once more.
    PostToneMessageOnce(tonemsg::kCalcAfterHistogram, tonemsg::kHistogramDelayTicks);
    FetchPixels(true);
}

void CAfterHistWindow::HideSelf()
{
    CToneWindow::HideSelf();
    FetchPixels(false);
}

void CAfterHistWindow::DrawSelf()
{
    CToneWindow::DrawSelf();
    // Views made since (the film frames' thumbnails) report the pointer too.
    FetchPixels(true);
}

void CAfterHistWindow::ChangeToneMode(bool inColor)
{
    if (inColor) {
        UUI::Show(this, kColorPart);
        UUI::Hide(this, kGrayPart);
    } else {
        UUI::Show(this, kGrayPart);
        UUI::Hide(this, kColorPart);
    }
    CToneWindow::ChangeToneMode(inColor);
}

void CAfterHistWindow::OnChannel(SInt32 inValue) { SelectChannel(inValue, mCurveView); }

void CAfterHistWindow::CalcAfterCurve(SToneParam* inParam, void* inProgress)
{
    if (!inParam)
        return;
    UInt8 red[256], green[256], blue[256];
    UImage::MakeToneCurve(*inParam, red, green, blue, inProgress);
    if (!mCurveView)
        return;
    // In a grey mode only the green array is used, drawn for the current channel. The curves are
    // made before the view is checked, so a missing view costs only the drawing.
    if (IsColorMode(ToneColorMode()))
        mCurveView->SetCurve(red, green, blue, false);
    else
        mCurveView->SetCurve(mCurrent, green, false);
    mCurveView->Refresh();
}

void CAfterHistWindow::CalcAfterHistogram(const TRect<double>& inArea, bool inClear)
{
    SToneHistograms histograms;
    // Clearing and having no tone section take the same path: a null image goes to the count, and
    // the result is still shown, so an old histogram does not stay on screen.
    CImage* image = mAdvTone ? mAdvTone->GetTargetImage(nullptr, nullptr) : nullptr;
    CountToneHistograms(inClear ? nullptr : image, inArea, EToneHistogram::kDisplayed, histograms);
    // The sums have to be added before the histograms are handed to the view; a grey mode has none
    // to add.
    if (IsColorMode(ToneColorMode()))
        SumColourHistograms(histograms);
    ShowToneHistograms(mCurveView, histograms, kChannels);
}

void CAfterHistWindow::OnCalcAfterHistogram()
{
    if (IsVisible())
        CalcAfterHistogram(TargetCrop(mAdvTone), false);
}

void CAfterHistWindow::OnShowPixel(const Point* inPoint)
{
    UInt32 x = 0, y = 0;
    CImage* image = inPoint ? PointedPixel(*inPoint, x, y) : nullptr;
    if (!image) {
        // The fields of both modes are emptied, not just those in view, so that a later change of
        // mode does not bring up old values.
        ClearSamples(this, {kRedBefore, kGreenBefore, kBlueBefore, kRedAfter, kGreenAfter, kBlueAfter, kGreyBefore,
                            kGreyAfter});
        return;
    }
    const SPixelSamples before = UnpackPixel(image->GetPixel(x, y, 1, 1));
    const SPixelSamples after = UnpackPixel(image->GetOffscreenPixel(x, y));
    if (IsColorMode(ToneColorMode())) {
        ShowSample(this, kRedBefore, before.red);
        ShowSample(this, kGreenBefore, before.green);
        ShowSample(this, kBlueBefore, before.blue);
        ShowSample(this, kRedAfter, after.red);
        ShowSample(this, kGreenAfter, after.green);
        ShowSample(this, kBlueAfter, after.blue);
    } else {
        // Grey is read from the green sample, as in CalcAfterCurve.
        ShowSample(this, kGreyBefore, before.green);
        ShowSample(this, kGreyAfter, after.green);
    }
}

void CAfterHistWindow::HandleMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2)
{
    switch (inMessage) {
    case tonemsg::kResetHistogram: {
        mCurrent = kMaster;
        {
            // The popup's values are one above the channel numbers. The popup is kept quiet while
            // it is set, because OnChannel is called explicitly right after.
            StStopBroadcaster quiet(this, kChannelPopup);
            UUI::SetValue(this, kChannelPopup, kMaster + 1);
        }
        OnChannel(kMaster + 1);
        break;
    }
    case tonemsg::kApplyToneInfo: {
        const auto* info = reinterpret_cast<const SToneInfo*>(inParam1);
        if (!info || !TakeRecordChannel(info->afterChannel, inParam2 != 0))
            break;
        {
            StStopBroadcaster quiet(this, kChannelPopup);
            UUI::SetValue(this, kChannelPopup, mCurrent + 1);
        }
        OnChannel(mCurrent + 1);
        break;
    }
    case tonemsg::kUpdateAfterHistogram:
        // Counting needs a visible window, a non-zero first parameter and a zero second one; any
        // other combination clears the histogram. A window cleared while hidden is counted again
        // by ShowSelf.
        if (inParam2 == 0 && IsVisible() && inParam1 != 0)
            RepostToneMessage(tonemsg::kCalcAfterHistogram);
        else
            CalcAfterHistogram(TRect<double>(), true);
        break;
    case tonemsg::kCalcAfterHistogram:
        OnCalcAfterHistogram();
        break;
    case tonemsg::kToneParamChanged:
        // Both parameters carry addresses, so the records behind them must still exist when the
        // message is handled.
        CalcAfterCurve(reinterpret_cast<SToneParam*>(inParam1), reinterpret_cast<void*>(inParam2));
        break;
    default:
        HandleCommonToneMessage(inMessage, inParam1);
        break;
    }
}
