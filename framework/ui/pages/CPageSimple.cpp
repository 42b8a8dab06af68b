// The simple page's making and ending, its controls, and the messages it hears.
#include "framework/ui/pages/CPageSimple.h"

#include "framework/twain/CCapMgr.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/PageSimpleCaps.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/UMemoryMgr.h"
#include "platform/powerplant/UReanimator.h"

// Must be set before the page is created for the page to hear the Scan and Preview buttons, since
// FinishCreateSelf registers for them through it. The lookups of the advanced page return null
// without it.
CLumivastUI* CPageSimple::sMainUI = nullptr;

namespace {

constexpr ResIDT kPageControlsLinks = 129;
constexpr SInt32 kSwapAspectIcon = 20400;
constexpr int32_t kMessageCustomSizesEdited = 3104;

}  // namespace

// The starting state is read from the capabilities during construction, so they must be readable
// by then. Descreen and unsharp keep only the low 8 bits of their values.
CPageSimple::CPageSimple(LStream* inStream)
    : LView(inStream), mDescreen(UInt8(simplecaps::Get(simplecaps::kDescreen))),
      mUnsharp(UInt8(simplecaps::Get(simplecaps::kUnsharp))), mColorMode(simplecaps::Get(simplecaps::kColorMode)),
      mLightPath(simplecaps::Get(simplecaps::kLightPath))
{
}

CPageSimple::~CPageSimple() { CSimItem::Release(); }

// A pop-up that is absent or of another class leaves its pointer null; Initialize and ItemAt check
// for that.
void CPageSimple::FinishCreateSelf()
{
    LView::FinishCreateSelf();
    mImageSourcePopup = dynamic_cast<LPopupButton*>(FindPaneByID('sIms'));
    mPurposePopup = dynamic_cast<LPopupButton*>(FindPaneByID('sPps'));
    mOutputSizePopup = dynamic_cast<LPopupButton*>(FindPaneByID('sOsz'));
    if (sMainUI)
        for (PaneIDT button : {PaneIDT('SScn'), PaneIDT('Prev')})
            if (FindPaneByID(button))
                UUI::AddListener(this, SInt32(button), sMainUI);
    UReanimator::LinkListenerToControls(this, this, kPageControlsLinks);
    if (FindPaneByID('sAsp'))
        UIcons::SetIcon(this, 'sAsp', kSwapAspectIcon);
}

void CPageSimple::Initialize()
{
    // Lives until the method returns, so that filling the menu does not come back to
    // ListenToMessage as a choice by the user.
    StStopListener quiet(this);
    if (!mImageSourcePopup)
        return;
    CSimItem sources;
    CSimItem::FindItemByCategory(kItemCategoryImageSource, &sources);
    sources.BuildMenu(mImageSourcePopup->GetMacMenuH(), 0);
    // Has to follow BuildMenu, since the control's range depends on the number of items in the
    // menu.
    mImageSourcePopup->SetMenuMinMax();
}

void CPageSimple::ListenToMessage(MessageT inMessage, void* ioParam)
{
    // A message without a parameter gives 0, which is no menu position: ItemAt accepts positions
    // from 1.
    const SInt32 value = ioParam ? *static_cast<const SInt32*>(ioParam) : 0;
    switch (inMessage) {
    case 'sIms': {
        // Both guards last to the end of this case, so they cover the whole OnImageSource call.
        // They end in reverse order: mImageSourceChanging is restored before the info rows are
        // released.
        StDisableDrawInfo holdRows(CInfoWindow::GetInfoWindow());
        StValueChanger<UInt8> changing(mImageSourceChanging, 1);
        OnImageSource(value, 0, 1);
        break;
    }
    case 'sPps':
        OnPurposeItem(value, 1, 1, 0, 1, 1);
        break;
    case 'sOsz':
        OnOutputSizeItem(value, 1, 1);
        break;
    case 'sAsp':
        OnSwapAspectRatio();
        break;
    case 'MuPh':
        OnMultiplePhoto();
        break;
    default:
        break;
    }
}

// Applies the current purpose again after the custom sizes were edited. It does nothing without
// the advanced page's main section or a selected image source, as both are needed to find the
// purpose.
void CPageSimple::HandleMessage(int32_t message, uintptr_t param1, uintptr_t)
{
    if (message != kMessageCustomSizesEdited)
        return;
    // The first parameter packs two flags, the low 16 bits for the crop reset and the next 16 for
    // the custom entry. 0x00010000 thus gives resetCrop 0 and appendCustom 1.
    const auto resetCrop = UInt8((param1 & 0xFFFF) != 0);
    const auto appendCustom = UInt8(((param1 >> 16) & 0xFFFF) != 0);
    CAdvMain* main = AdvMain();
    CSimItem* source = CurrentItem(mImageSourcePopup);
    if (!main || !source)
        return;
    UInt32 purposeID = 0;
    main->GetCurrentItemID(&purposeID, nullptr, nullptr);
    SInt32 index = source->GetIndex(purposeID);
    // Index 0 means the source does not offer this purpose, so the default purpose is looked up
    // instead.
    if (index == 0)
        index = source->GetIndex(kDefaultPurposeItemID);
    OnPurposeItem(index, resetCrop, 1, 0, 1, appendCustom);
    main->ApplyOtherImageforCustom();
}

// The item is recovered from the reference constant stored with the menu entry. Positions count
// from 1, so a pop-up value of 0 yields null.
CSimItem* CPageSimple::ItemAt(LPopupButton* inPopup, long inIndex)
{
    if (!inPopup || inIndex < 1)
        return nullptr;
    return CSimItem::FromMenuRefCon(UUI::GetMenuItemRefCon(inPopup, SInt32(inIndex)));
}

CSimItem* CPageSimple::CurrentItem(LPopupButton* inPopup)
{
    return inPopup ? ItemAt(inPopup, inPopup->GetValue()) : nullptr;
}

// Gathers the same category that Initialize puts in the menu, so the position can be found without
// reading the pop-up.
SInt32 CPageSimple::ImageSourcePosition(UInt32 inID)
{
    CSimItem sources;
    CSimItem::FindItemByCategory(kItemCategoryImageSource, &sources);
    return sources.GetIndex(inID);
}

// Null when the window or its advanced page is absent, so callers must test the result as
// HandleMessage does.
CAdvMain* CPageSimple::AdvMain()
{
    CPageAdvanced* page = sMainUI ? sMainUI->GetPageAdvanced() : nullptr;
    return page ? page->GetAdvMain() : nullptr;
}

CAdvImage* CPageSimple::AdvImage()
{
    CPageAdvanced* page = sMainUI ? sMainUI->GetPageAdvanced() : nullptr;
    return page ? page->GetAdvImage() : nullptr;
}

long CPageSimple::AdvancedImageSourceValue()
{
    CPageAdvanced* page = sMainUI ? sMainUI->GetPageAdvanced() : nullptr;
    // The pane is checked first so that the value is read only from a menu that exists.
    if (page && page->FindPaneByID('aIms'))
        return UUI::GetValue(page, 'aIms');
    // Until the advanced page has its menu: the entry the light path and film type select.
    return simplecaps::AdvancedImageSourceIndex();
}
