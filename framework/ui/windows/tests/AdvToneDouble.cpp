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
    SendToneMessage(5200, reinterpret_cast<uintptr_t>(&inInfo), inTakeChannels ? 1 : 0);
}

SToneInfo DefaultToneInfo() { return NeutralToneInfo(kToneInfoColor); }

}  // namespace tonetests

// The tone section's calls the windows make.
void CAdvTone::OnCalcToneCurve(bool inRefresh)
{
    auto& log = tonetests::ToneSection();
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
