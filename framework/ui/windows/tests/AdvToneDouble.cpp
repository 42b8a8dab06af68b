/*
 * Stands in for the tone section by defining the CAdvTone methods the windows call on top of one
 * static log. Calls from a window are recorded there or answered from it, while the test fills in
 * the target image, view and hook beforehand. In the other direction, the send helpers push
 * messages through the current sender to the handlers. The log outlives a single test, so its
 * contents carry over until they are changed or cleared.
 */
#include "AdvToneDouble.h"

#include "framework/engine/CMessageSender.h"
#include "framework/image/CImage.h"

#include <cstring>

namespace tonetests {

ToneSectionLog& ToneSection()
{
    static ToneSectionLog log;
    return log;
}

void SendToneMessage(int32_t inMessage, uintptr_t inParam1, uintptr_t inParam2)
{
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->SendMessage(nullptr, inMessage, inParam1, inParam2);
}

void SendToneInfo(const SToneInfo& inInfo, bool inTakeChannels)
{
    // The message carries the record's address, not a copy.
    SendToneMessage(5200, reinterpret_cast<uintptr_t>(&inInfo), inTakeChannels ? 1 : 0);
}

SToneInfo DefaultToneInfo()
{
    SToneInfo info;
    std::memset(&info, 0, sizeof info);
    info.kind = kToneInfoColor;
    info.version = kToneInfoVersion;
    info.reserved = 0xFFFFFFFF;
    for (int c = 0; c < kToneChannels; ++c) {
        info.brightness[c] = 128;
        info.contrast[c] = 128;
        // The master alone starts at 1.8, with a reciprocal of about 0.556.
        info.gamma[c] = c == 0 ? 1.8 : 1.0;
        info.reciprocalGamma[c] = 1.0 / info.gamma[c];
        info.middle[c] = 128;
        info.white[c] = 255;
        info.greyBalance[c] = 128;
        // Point 0 stays at (0, 0) from the memset, so the two points span the full range.
        info.points[c][1] = Point{255, 255};
        info.pointCount[c] = 2;
        info.curveKind[c] = 1;
    }
    return info;
}

}  // namespace tonetests

// The tone section's calls the windows make.
void CAdvTone::OnCalcToneCurve(bool inRefresh)
{
    auto& log = tonetests::ToneSection();
    // The entry is added before the hook runs, so the hook already finds this call in the log.
    log.recomputations.push_back({inRefresh, log.targetImage ? log.targetImage->RefreshLock().Get() : 0});
    if (log.onRecompute)
        log.onRecompute();
}

CImage* CAdvTone::GetTargetImage(CImage** outImage, CImageView** outView)
{
    CImage* image = tonetests::ToneSection().targetImage;
    if (outImage)
        *outImage = image;
    if (outView)
        *outView = tonetests::ToneSection().targetView;
    return image;
}

// The image is ignored and the log's own target stays as the test set it.
void CAdvTone::SetTargetImage(CImage*, CImageView* inView) { tonetests::ToneSection().viewsTargeted.push_back(inView); }

CImageView* CAdvTone::GetTargetImageView() { return tonetests::ToneSection().targetView; }

EViewState CAdvTone::GetViewState() { return tonetests::ToneSection().viewState; }

void CAdvTone::SetViewState(EViewState inState)
{
    auto& log = tonetests::ToneSection();
    log.viewState = inState;
    if (log.targetView)
        log.targetView->SetViewState(inState);
}
