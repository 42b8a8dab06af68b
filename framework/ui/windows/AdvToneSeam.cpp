// Stands in for the tone section until the advanced page's tone section is built. It keeps the
// target image and view it is given (the preview sets them while it processes its bands), but
// the windows' settings reach no image yet: its curves are the default tone (the parameter
// database's record for the light path, as a scan without the interface makes it), its monitor
// gamma that of the default tone record, the crop tool always and no current view; histograms
// are not recalculated and there are no tone settings to reset. A tone record reaches the
// windows (message 5200) when it is of the colour mode's kind; the curves are not rebuilt from
// it.
// Weak, so the real definitions (and a test's own double) replace these as soon as they are
// linked (and this file goes).
#include "framework/ui/pages/CAdvTone.h"

#include "framework/engine/CMessageSender.h"
#include "framework/engine/CParamDB.h"
#include "framework/engine/ColorModes.h"
#include "framework/engine/ValueUtils.h"
#include "framework/image/CImage.h"
#include "framework/image/UImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/windows/ToneMessages.h"
#include "platform/twain/TWAIN.h"

#include <vector>

#define NEIGHBOUR_SEAM __attribute__((weak))

namespace {

CImage* sToneImage = nullptr;
CImageView* sToneView = nullptr;
int sAutoToneHeld = 0;

UInt32 Cap(UInt32 inID) { return UInt32(CCapMgr::GetCapValue(inID, kCapNoType)); }

}  // namespace

NEIGHBOUR_SEAM CAdvTone::CAdvTone(CPageAdvanced*) {}

NEIGHBOUR_SEAM CAdvTone::~CAdvTone()
{
    sToneImage = nullptr;
    sToneView = nullptr;
}

NEIGHBOUR_SEAM void CAdvTone::ListenToMessage(MessageT, void*) {}

NEIGHBOUR_SEAM void CAdvTone::OnCalcToneCurve(bool) {}

NEIGHBOUR_SEAM CImage* CAdvTone::GetTargetImage(CImage** outImage, CImageView** outView)
{
    CImage* image = sToneImage ? sToneImage : sToneView ? sToneView->GetImage() : nullptr;
    if (outImage)
        *outImage = image;
    if (outView)
        *outView = sToneView;
    return image;
}

NEIGHBOUR_SEAM void CAdvTone::SetTargetImage(CImage* inImage, CImageView* inView)
{
    sToneImage = inImage;
    sToneView = inView;
}

NEIGHBOUR_SEAM CImageView* CAdvTone::GetTargetImageView() { return nullptr; }

NEIGHBOUR_SEAM EViewState CAdvTone::GetViewState() { return kViewCrop; }

NEIGHBOUR_SEAM void CAdvTone::SetViewState(EViewState) {}

NEIGHBOUR_SEAM void CAdvTone::GetToneCurve16(UInt16** r, UInt16** g, UInt16** b, UInt16** r2, UInt16** g2, UInt16** b2)
{
    static std::vector<UInt16> curve(kGammaEntries);
    MakeLinearCurve(curve.data(), int32_t(kGammaEntries));
    if (CParamDB* db = CParamDB::GetDB()) {
        SPDBHeader request{};
        request.id = SInt16(Cap(ICAP_LIGHTPATH));
        request.byteKey = UInt8(Cap(ICAP_AUTOBRIGHT));
        request.flags = kPDBToneRecord;
        if (void* record = db->GetData(request))
            UImage::GetDefaultToneCurve(curve.data(), curve.data(), curve.data(), record);
    }
    for (UInt16** main : {r, g, b})
        if (main)
            *main = curve.data();
    for (UInt16** secondary : {r2, g2, b2})
        if (secondary)
            *secondary = nullptr;
}

NEIGHBOUR_SEAM void CAdvTone::GetMonitorGamma(double outGamma[4]) { CLumivastUI::GetInfoToMonitorGamma(outGamma, nullptr); }

NEIGHBOUR_SEAM bool CAdvTone::SetToneInfo(const SToneInfo& inInfo, unsigned char inNoCalc, unsigned char inRestoreChannels)
{
    const bool color = IsColorMode(EColorMode(Cap(0x8001)));
    if (inInfo.version != kToneInfoVersion || inInfo.kind != (color ? kToneInfoColor : kToneInfoGray))
        return false;
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->SendMessage(nullptr, tonemsg::kApplyToneInfo, reinterpret_cast<uintptr_t>(&inInfo),
                            inRestoreChannels ? 1 : 0);
    if (!inNoCalc)
        OnCalcToneCurve(true);
    return true;
}

NEIGHBOUR_SEAM void CAdvTone::UpdateHistogram(unsigned char) {}
NEIGHBOUR_SEAM void CAdvTone::ToneAllReset() {}
NEIGHBOUR_SEAM void CAdvTone::OnAllReset() {}

NEIGHBOUR_SEAM void CAdvTone::OnAutoTone() {}

NEIGHBOUR_SEAM void CAdvTone::OnAutoToneReset() { CCapMgr::SetCapValue(0x801A, 0, kCapNoType); }

NEIGHBOUR_SEAM bool CAdvTone::AutoToneDisabled() const { return sAutoToneHeld > 0; }

NEIGHBOUR_SEAM TRect<double> CAdvTone::GetStadRect(CImageView* inView)
{
    TRect<double> crop;
    if (inView)
        inView->GetCropRect(crop);
    return crop;
}

StTargetImage::StTargetImage(CAdvTone* inTone, CImage* inImage, CImageView* inView) : mTone(inTone)
{
    if (!mTone)
        return;
    mTone->GetTargetImage(&mImage, &mView);
    mTone->SetTargetImage(inImage, inView);
}

StTargetImage::~StTargetImage()
{
    if (mTone)
        mTone->SetTargetImage(mImage, mView);
}

StDisableAutoTone::StDisableAutoTone(CAdvTone* inTone) : mTone(inTone)
{
    if (mTone)
        ++sAutoToneHeld;
}

StDisableAutoTone::~StDisableAutoTone()
{
    if (mTone)
        --sAutoToneHeld;
}
