// The advanced page's section views: made from their window resources, stacked one under the
// other without gaps, expanded and collapsed by their expand controls, and shown only where
// they apply to the light path, colour mode and colour setting.
#include "framework/ui/pages/CPageAdvanced.h"

#include "framework/engine/CScanner.h"
#include "framework/engine/ColorModes.h"
#include "framework/twain/CCapMgr.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/twain/TWAIN.h"

#include <algorithm>

namespace {

constexpr SInt32 kExpandedIcon = 30100;
constexpr SInt32 kCollapsedIcon = 30200;

// The sections by their bit of the visibility mask, in the order they are shown or hidden.
struct SSectionBit {
    UInt32 bit;
    PaneIDT pane;
};
// 'Vie4' has no row, so HandleShowHideView never shows or hides it. Bits above 0x100 belong to no
// section.
constexpr SSectionBit kSectionBits[] = {
    {0x001, 'Vie6'}, {0x002, 'Vie7'}, {0x004, 'Vie8'}, {0x008, 'Vie9'}, {0x010, 'Vi10'},
    {0x020, 'Vi11'}, {0x040, 'Vi12'}, {0x080, 'Vie5'}, {0x100, 'Vie3'},
};

UInt32 Cap(UInt32 inID) { return UInt32(CCapMgr::GetCapValue(inID, kCapNoType)); }

// Looks in the window first and falls back to the page, which also covers a null window. The
// result is null if neither has the pane or it is not a view; AdjustViews accepts that.
LView* ContainerOf(CLumivastUI* inWindow, CPageAdvanced& inPage)
{
    LPane* pane = inWindow ? inWindow->FindPaneByID('imaP') : nullptr;
    if (!pane)
        pane = inPage.FindPaneByID('imaP');
    return dynamic_cast<LView*>(pane);
}

// Shown by the page, even while the page itself is hidden (the simple mode).
bool IsShown(const LPane* inPane) { return inPane->GetVisibleState() != triState_Off; }

SInt16 FrameHeight(const LPane* inPane)
{
    SDimension16 size{};
    inPane->GetFrameSize(size);
    return size.height;
}

}  // namespace

// The new view is only created and recorded here; its final position comes from AdjustViews. The
// return value is null when there is no container or the resource yields no view, and then nothing
// is added to mSections.
LView* CPageAdvanced::AppendView(LView* inContainer, ResIDT inResourceID)
{
    if (!inContainer)
        return nullptr;
    LView* section = UReanimator::CreateView(inResourceID, inContainer, LCommander::GetDefaultCommander());
    if (!section)
        return nullptr;
    // The user constant keeps the section's height; OnExpandView renews it after resizing and
    // ShowHideView after hiding.
    section->SetUserCon(FrameHeight(section));
    mSections.push_back(section);
    // The link list has the same number as the view's resource. Each listener is tried on its own,
    // so an exception for one does not stop the linking of the next.
    for (LListener* listener : {static_cast<LListener*>(this), static_cast<LListener*>(mAdvMain),
                                static_cast<LListener*>(mAdvImage), static_cast<LListener*>(mAdvTone)})
        if (listener) {
            try {
                UReanimator::LinkListenerToBroadcasters(listener, section, inResourceID);
            } catch (const LException&) {
                // A section without a link list has nothing that broadcasts.
            }
        }
    return section;
}

LView* CPageAdvanced::FindSection(PaneIDT inPaneID) const
{
    for (LView* section : mSections)
        if (section->GetPaneID() == inPaneID)
            return section;
    return nullptr;
}

// Stacks the shown sections in mSections order and skips hidden ones. With the image top at 40 and
// heights 100, 30, a hidden section and 50, the tops become 40, 140 and 170, and the image height
// 180. Starting from the image's top instead of the frame's keeps the result right while the
// container is scrolled.
void CPageAdvanced::AdjustViews(LView* inContainer)
{
    if (!inContainer)
        return;
    SInt32 width = 0, height = 0;
    SPoint32 image{};
    inContainer->GetImageLocation(image);
    // The image's top, in port coordinates like the sections' frames.
    SInt32 bottom = image.v;
    for (LView* section : mSections) {
        if (!IsShown(section))
            continue;
        SDimension16 size{};
        section->GetFrameSize(size);
        width = std::max<SInt32>(width, size.width);
        height += size.height;
        Rect own{};
        section->CalcPortFrameRect(own);
        // Moving by the difference means a section already in place moves by 0, so repeated calls
        // are harmless. Redrawing is left to the single Refresh at the end.
        section->MoveBy(0, bottom - own.top, false);
        section->CalcPortFrameRect(own);
        bottom = own.bottom;
    }
    // The image is as wide as the widest shown section; with none shown it becomes 0 by 0.
    inContainer->ResizeImageTo(width, height, false);
    inContainer->Refresh();
}

// The state lives in the user constant of the 'vExp' pane, 1 for expanded and 0 for collapsed. A
// section without that pane is left alone. After -1 has been resolved, any value other than 1
// collapses.
void CPageAdvanced::OnExpandView(LView* inSection, long inState)
{
    if (!inSection)
        return;
    LPane* expand = inSection->FindPaneByID('vExp');
    LPane* body = inSection->FindPaneByID('vISt');
    if (!expand)
        return;
    // Both frames are measured before anything changes, since the height change is worked out from
    // the section's current bottom edge.
    Rect sectionFrame{}, bodyFrame{};
    inSection->CalcPortFrameRect(sectionFrame);
    if (body)
        body->CalcPortFrameRect(bodyFrame);
    if (inState == -1)
        inState = expand->GetUserCon() == 0 ? 1 : 0;
    SInt16 change = 0;
    if (inState == 1) {
        expand->SetUserCon(1);
        UIcons::SetIcon(inSection, 'vExp', kExpandedIcon);
        if (body) {
            body->Show();
            // The section's bottom is brought to the body's bottom. With the section at 100 to 130
            // and the body at 130 to 330, the change is 200; expanding again gives 330 - 330 = 0.
            change = SInt16(bodyFrame.bottom - sectionFrame.bottom);
        }
    } else {
        expand->SetUserCon(0);
        UIcons::SetIcon(inSection, 'vExp', kCollapsedIcon);
        if (body) {
            body->Hide();
            // The bottom is pulled up to where the body starts: for a section ending at 330 with a
            // body top of 130 the change is -200. A section already collapsed gets 0.
            change = SInt16(bodyFrame.top - sectionFrame.bottom);
        }
    }
    // The resize must precede the stacking, because AdjustViews places the following sections by
    // the frame sizes it finds.
    inSection->ResizeFrameBy(0, change, true);
    inSection->SetUserCon(FrameHeight(inSection));
    AdjustViews(ContainerOf(sMainUI, *this));
}

// Acts only when the wanted state differs from the present one. Passing 0 for inAdjust lets a
// caller change several sections and restack once afterwards, as HandleShowHideView does.
void CPageAdvanced::ShowHideView(LView* inContainer, PaneIDT inPaneID, unsigned char inShow, unsigned char inAdjust)
{
    LView* section = FindSection(inPaneID);
    if (!section)
        return;
    if (inShow && !IsShown(section)) {
        section->Show();
    } else if (!inShow && IsShown(section)) {
        section->Hide();
        section->SetUserCon(FrameHeight(section));
    }
    if (inAdjust)
        AdjustViews(inContainer);
}

// Builds a mask of the sections that apply, passes the differences from the last mask to
// ShowHideView, and restacks once if the mask changed.
void CPageAdvanced::HandleShowHideView()
{
    const UInt32 lightPath = Cap(ICAP_LIGHTPATH);
    const UInt32 colorSetting = Cap(0x8013);
    const auto colorMode = EColorMode(Cap(0x8001));
    const UInt32 filmType = Cap(0x8067);
    LView* container = ContainerOf(sMainUI, *this);
    const bool settingOneOrTwo = colorSetting == 1 || colorSetting == 2;
    // All bits start set and the rules below only clear them, so the order of the rules does not
    // matter. They clear at most 0x1FF, so the finished mask is never 0, and a stored mask of 0
    // can stand for "not yet applied".
    UInt32 mask = 0xFFFFFFFF;
    if (settingOneOrTwo)
        mask &= ~0x001u;
    if (lightPath == 1)
        mask &= ~0x004u;
    if (lightPath == 1 && (filmType == 2 || filmType == 3))
        mask &= ~0x008u;
    if (!IsColorMode(colorMode) || colorSetting != 0)
        mask &= ~0x010u;
    // 0x07F covers the seven rows from 'Vie6' to 'Vi12'; 'Vie5' and 'Vie3' are decided by their
    // own rules below.
    if (colorMode == kColorModeBlackWhite)
        mask &= ~0x07Fu;
    if (settingOneOrTwo)
        mask &= ~0x040u;
    if (lightPath == 0)
        mask &= ~0x080u;
    if (lightPath == 0 || !CScanner::GetDeviceType(kDeviceTypeFilmSection) || (lightPath == 1 && IsGrayMode(colorMode)))
        mask &= ~0x100u;
    // The first run applies every row; later runs only those whose bit changed. Going from
    // 0xFFFFFFFF to 0xFFFFFFFB gives a difference of 0x004, so only 'Vie8' is touched.
    for (const SSectionBit& entry : kSectionBits)
        if (mVisibilityMask == 0 || ((mask ^ mVisibilityMask) & entry.bit))
            ShowHideView(container, entry.pane, (mask & entry.bit) != 0, 0);
    if (mask != mVisibilityMask) {
        // These two conditions together clear every bit in the table, so the mask is 0xFFFFFE00
        // each time. Since this block needs a changed mask, it cannot run twice in a row and lose
        // track of a separator it has hidden.
        if (lightPath == 0 && colorMode == kColorModeBlackWhite) {
            // The first shown section after 'Vi12' loses its separator: nothing stands above it.
            bool after = false;
            for (LView* section : mSections) {
                if (after && IsShown(section)) {
                    if (LPane* separator = section->FindPaneByID('Sepa')) {
                        separator->Hide();
                        // Remembered so that the next change to another mask can show it again;
                        // the section still owns the pane.
                        mHiddenSeparator = separator;
                    }
                    break;
                }
                // Updated after the test above, so 'Vi12' itself is never picked, only a section
                // that follows it.
                after = after || section->GetPaneID() == 'Vi12';
            }
        } else if (mHiddenSeparator) {
            mHiddenSeparator->Show();
            mHiddenSeparator = nullptr;
        }
        AdjustViews(container);
    }
    // Stored last, because the comparisons above need the previous mask.
    mVisibilityMask = mask;
}
