// The advanced page's sections' operations until they are built. What the page and the simple
// page ask of them writes the capabilities those operations write, with none of their other
// work:
// - the live preview of other film frames and multiple crop (W13, issue 76) do nothing;
// - the descreen and unsharp-mask switches and the other corrections (W09, issue 72) set their
//   capabilities; the automatic gain's saved data and switch stay;
// The ones marked weak are replaced by the real definitions as soon as those are linked.
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/BuiltInItems.h"
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/twain/TWAIN.h"

#include <utility>

namespace {

constexpr UInt32 kCapRemoveDust = 0x8012;
constexpr UInt32 kCapDescreen = 0x8417;
constexpr UInt32 kCapUnsharp = 0x8418;
constexpr UInt32 kCapDeroD = 0x841D;
constexpr UInt32 kCapVuvuR = 0x841E;
constexpr UInt32 kCapBackLight = 0x8424;

template <class T> void SetFromList(const TItem<T>& inList, long inIndex, UInt32 inCapability)
{
    if (inList.HasPosition(SInt32(inIndex)))
        CCapMgr::SetCapValue(inCapability, UInt32(inList.GetValue(SInt32(inIndex))), kCapNoType);
}

}  // namespace

// ---- Live preview of the other film frames (W13, issue 76).
void CAdvMain::ApplyLivePreviewOtherImage(unsigned char, unsigned char) {}

// ---- The image-correction section (W09, issue 72).
CAdvImage::CAdvImage(CPageAdvanced*) {}
CAdvImage::~CAdvImage()
{
    if (CInfoWindow* info = CInfoWindow::GetInfoWindow())
        info->RemoveInfoProvider(this);
}
void CAdvImage::ListenToMessage(MessageT, void*) {}
void CAdvImage::HandleMessage(int32_t, uintptr_t, uintptr_t) {}
void CAdvImage::OnRemoveDust(long inIndex, unsigned char) { SetFromList(sRemoveDustItems, inIndex, kCapRemoveDust); }
void CAdvImage::OnDeroD(long inIndex, unsigned char) { SetFromList(sDeroDTableItems, inIndex, kCapDeroD); }
void CAdvImage::OnVuvuR(long inIndex, unsigned char) { SetFromList(sVuvuRTableItems, inIndex, kCapVuvuR); }
void CAdvImage::OnBackLight(long inIndex, unsigned char) { SetFromList(sBackLightTableItems, inIndex, kCapBackLight); }
void CAdvImage::OnSaveAGData(unsigned char, unsigned char) {}
void CAdvImage::OnAutoGain(long, void*, unsigned char, unsigned char) {}
void CAdvImage::OnFilterDescreen(long inIndex, unsigned char)
{
    if (sOnOffItems.HasPosition(SInt32(inIndex)))
        CCapMgr::SetCapValue(kCapDescreen, sOnOffItems.GetValue(SInt32(inIndex)), kCapNoType);
}
void CAdvImage::OnFilterUnSharp(long inIndex, unsigned char, unsigned char)
{
    if (sOnOffItems.HasPosition(SInt32(inIndex)))
        CCapMgr::SetCapValue(kCapUnsharp, sOnOffItems.GetValue(SInt32(inIndex)), kCapNoType);
}

void CAdvMain::DoLivePreview(CImageView*, unsigned char, unsigned char) {}
void CAdvMain::ExecuteReleaseCrop(CImageView*) {}
void CAdvMain::HandleDummyImageProcessing() {}
void CAdvMain::OnMultipleCrop() {}
void CAdvMain::OnResetMultipleCrop() {}
void CAdvMain::OnEndMultiCrop() {}
void CAdvMain::OnAllCheck() {}
void CAdvMain::OnResetCheckAll() {}
void CAdvMain::OnSelectFocus() {}

