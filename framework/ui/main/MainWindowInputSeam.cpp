// What the advanced page's input settings ask of the window until that work is built. Weak, so
// the real definitions replace these as soon as they are linked (and this file goes):
// - the film thumbnails and film view, film sizes and film crops (W12, issue 75): the
//   film-size popup follows 0x8068, no thumbnails, a reset of the preview only forgets the
//   scale, the whole film area stays;
// - the scale (W11, issue 74): the largest scale by its rule, no automatic fit (100 %);
// - the saved automatic-gradation file (W14, issue 77): there is none to delete.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/engine/CScanner.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/ValueLists.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "platform/powerplant/LPopupButton.h"

#include <algorithm>

#define NEIGHBOUR_SEAM __attribute__((weak))

namespace {

CAdvMain* MainSection(CPageAdvanced* inPage) { return inPage ? inPage->GetAdvMain() : nullptr; }

}  // namespace

NEIGHBOUR_SEAM void CLumivastUI::SetThumbnailView()
{
    CAdvMain* main = MainSection(mPageAdvanced);
    auto* popup = dynamic_cast<LPopupButton*>(mPageAdvanced ? mPageAdvanced->FindPaneByID('aFSz') : nullptr);
    if (!main || !popup)
        return;
    const SInt32 index = sSupportedFilmSizeItems.GetIndex(UInt32(CCapMgr::GetCapValue(0x8068, kCapNoType)));
    StStopBroadcaster quiet(popup);
    popup->SetValue(index >= 1 ? index : 1);
}

NEIGHBOUR_SEAM void CLumivastUI::SetFilmViewMode(unsigned char inResetPreview)
{
    if (inResetPreview)
        if (CAdvMain* main = MainSection(mPageAdvanced))
            main->OnScaleArrow(100, 1, 0);
}

NEIGHBOUR_SEAM void CLumivastUI::SetFilmType(unsigned char, unsigned char, unsigned char) {}

NEIGHBOUR_SEAM void CLumivastUI::SetFilmSizeCrop(unsigned char, unsigned char) {}

NEIGHBOUR_SEAM void CLumivastUI::EnterThumbnailMode(unsigned char) {}

NEIGHBOUR_SEAM SInt32 CLumivastUI::CalculateScaleMax(long inResolution)
{
    const long floor = std::max<SInt32>(CScanner::GetDPI(6, 0), 1);
    return SInt32(1920000 / std::max(inResolution, floor));
}

NEIGHBOUR_SEAM void CLumivastUI::DeleteSaveAGFile() {}
