// Which controls of the window and its pages are available: the deciding pass turns the
// capabilities, the preview and the tools into five flag words (a set bit an enabled control),
// the applying pass enables each pane by its bit and sets what follows from the flags.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/engine/CScanner.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/main/MainWindowState.h"
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/pages/CSimItem.h"
#include "framework/ui/pages/ValueLists.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "framework/ui/windows/CToneWindow.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/resources/MacResources.h"
#include "platform/twain/TWAIN.h"

#include <memory>
#include <optional>

namespace {

// The panes each bit enables, word by word.
struct SControlBit {
    // Index into ControlFlag::word, 0 to 4. Pane slots left out of an entry are zero, and the
    // applying pass skips them.
    int word;
    UInt32 bit;
    PaneIDT panes[3];
};
// GetAvailableTools clears bits by these same values, so a bit changed here must change there too.
// Bits 0x10 and 0x40 of word 3 are absent because their panes sit in a tone window, which
// UpdateControlSelf handles by itself.
constexpr SControlBit kControlBits[] = {
    {0, 0x1, {'Imge'}},         {0, 0x2, {'Cler'}},         {0, 0x4, {'ZomB'}},
    {0, 0x8, {'SScn', 'Scan'}}, {1, 0x1, {'MuCp'}},         {1, 0x2, {'RsMc'}},
    {1, 0x4, {'aUnt'}},         {1, 0x8, {'KPro'}},         {1, 0x10, {'aWid', 'aHei'}},
    {1, 0x20, {'vScl'}},        {1, 0x40, {'aCMd'}},        {1, 0x40000, {'SOSz', 'sOsz'}},
    {1, 0x80000, {'sAsp', 'OsIC'}}, {1, 0x100000, {'ScaV'}}, {2, 0x1, {'gerC'}},
    {2, 0x2, {'gerG'}},         {2, 0x4, {'reDu'}},         {2, 0x20, {'moIr'}},
    {2, 0x40, {'unSh'}},        {2, 0x80, {'maVi'}},        {2, 0x100, {'maSe'}},
    {2, 0x200, {'maCh'}},       {2, 0x400, {'hiQu'}},       {2, 0x4000, {'GEts'}},
    {2, 0x8000, {'ReSe'}},      {2, 0x20000, {'LigH'}},     {2, 0x40000, {'scCa'}},
    {3, 0x2, {'auTs'}},         {3, 0x20, {'TnVV'}},        {4, 0x1, {'tCrp'}},
    {4, 0x2, {'tMvI'}},         {4, 0x4, {'tZom'}},         {4, 0x8, {'AuCr', 'SAuC'}},
    {4, 0x10, {'NePo'}},        {4, 0x20, {'Mirr'}},        {4, 0x40, {'t 90'}},
    {4, 0x80, {'t270'}},        {4, 0x100, {'tRlr'}},
};

constexpr SInt32 kHistWindow = 2;

// The listeners that stay quiet during both passes.
class StQuietPages {
public:
    // Up to four listeners are held: the window, the simple page and the advanced page's two
    // sections. The hold lasts as long as this object, so it must be created before the first
    // value is set.
    explicit StQuietPages(CLumivastUI& inWindow)
    {
        Quiet(&inWindow);
        Quiet(inWindow.GetPageSimple());
        if (CPageAdvanced* page = inWindow.GetPageAdvanced()) {
            Quiet(page->GetAdvMain());
            Quiet(page->GetAdvImage());
        }
    }

private:
    void Quiet(LListener* inListener)
    {
        // The count moves on only for a listener that exists, so a missing page uses up no guard.
        if (inListener && mCount < 4)
            mGuards[mCount++].emplace(inListener);
    }
    std::optional<StStopListener> mGuards[4];
    int mCount = 0;
};

// List positions count from 1, so anything lower means the value is not in the list: IndexOr(0, 2)
// gives 2, IndexOr(3, 2) gives 3.
SInt32 IndexOr(SInt32 inIndex, SInt32 inFallback) { return inIndex >= 1 ? inIndex : inFallback; }

// Shows a value without broadcasting it, so that a refresh isn't taken for a choice of the user.
// Whatever the control would have set off must be called separately, as is done for the rulers.
void SetPopup(CLumivastUI& inWindow, PaneIDT inID, SInt32 inIndex)
{
    if (LPane* pane = inWindow.FindPaneByID(inID)) {
        StStopBroadcaster quiet(dynamic_cast<LBroadcaster*>(pane));
        pane->SetValue(inIndex);
    }
}

void EmptyText(CLumivastUI& inWindow, PaneIDT inID)
{
    if (LPane* pane = inWindow.FindPaneByID(inID)) {
        // The state is read before Hide changes it, so a pane that was off stays off. A latent
        // pane counts as shown and becomes visible again with its parent.
        const bool shown = pane->GetVisibleState() != triState_Off;
        pane->Hide();
        pane->SetDescriptor(kEmptyText);
        if (shown)
            pane->Show();
    }
}

void ShowOrHide(CLumivastUI& inWindow, PaneIDT inID, bool inShow)
{
    inShow ? UUI::Show(&inWindow, inID) : UUI::Hide(&inWindow, inID);
}

constexpr URefCon kAutoToneOn = 'miON';
constexpr URefCon kAutoToneOff = 'miOF';
constexpr URefCon kAutoToneAgain = 'miOT';

// The automatic-tone menu: on when it can be applied, off always, again when the tone area
// moved; with automatic tone unavailable only the entry in force.
void RebuildAutoToneMenu(CLumivastUI& inWindow, const SWindowState& inState, bool inAvailable, CInfoWindow* inInfo)
{
    LPopupButton* menu = dynamic_cast<LPopupButton*>(inWindow.FindPaneByID('auTs'));
    if (!menu)
        return;
    // The entry is remembered by its reference constant because its position can change: the off
    // entry is second after the on entry and first without it.
    const URefCon before = UUI::GetMenuItemRefCon(menu, menu->GetValue());
    StStopBroadcaster quiet(menu);
    UUI::DeleteMenuItem(&inWindow, 'auTs', 0);
    auto append = [&](SInt16 inIndex, URefCon inRef) {
        Str255 text;
        ::GetIndString(text, 17102, inIndex);
        return UUI::AppendMenu(&inWindow, 'auTs', text, inRef, true, false);
    };
    // Item 1 is the on entry when that one was added, otherwise the first entry that was.
    SInt16 chosen = 1;
    if (inAvailable) {
        CImage* image = inState.image;
        if (inWindow.IsStadAvailable(nullptr, false, true) && image && image->GetStadError() == 0)
            append(1, kAutoToneOn);
        const SInt16 off = append(2, kAutoToneOff);
        if (!image || !image->IsStadMode())
            chosen = off;
        // This entry wins over both others when the tone area has moved, whatever the image's
        // mode.
        if (inWindow.IsStadCropChanged(nullptr, true))
            chosen = append(3, kAutoToneAgain);
    } else {
        inState.multiCrop ? append(1, kAutoToneOn) : append(2, kAutoToneOff);
    }
    menu->SetValue(chosen);
    // Compares the entries and not their positions, so the information window isn't told when the
    // same entry has only moved.
    if (UUI::GetMenuItemRefCon(menu, chosen) != before && inInfo)
        inInfo->UpdateInfo('AuTO');
}

}  // namespace

// Gathers what both passes decide by. They differ in one field: deciding, multiCrop needs an image
// and may be on film; applying, it needs no image but is false on film. With several crops on a
// film image it is thus true for the flags and false for the captions and values.
SWindowState CurrentState(CLumivastUI& inWindow, bool inApplying)
{
    SWindowState s;
    s.film = Cap(ICAP_LIGHTPATH) == 1;
    s.thumbnails = s.film && Cap(kCapThumbnails) != 0;
    s.stored = s.film && Cap(kCapFilmAGStored) != 0;
    s.restored = inWindow.GetPreviewImage() != nullptr;
    s.zoomed = inWindow.IsZoomInMode() != 0;
    s.colorMode = EColorMode(Cap(kCapColorMode));
    s.image = inWindow.GetImage(0);
    CImageView* view = inWindow.GetPreviewView();
    // Until the tools' image is the focused frame's, it is the preview view's.
    if (!s.image && view)
        s.image = view->GetImage();
    if (view) {
        const bool multi = view->GetMultiCropMode();
        s.multiCrop = inApplying ? multi && !s.film : multi && s.image;
        TRect<double> crop;
        view->GetCropRect(crop);
        s.emptyCrop = crop.IsEmpty();
    }
    return s;
}

// Without film this is false; on film the sizes are left alone while the thumbnail mode is
// changing.
bool CLumivastUI::IgnoreSizeUpdate()
{
    return Cap(ICAP_LIGHTPATH) == 1 && mImageView && IsThumbnailModeChanging();
}

// Begins with every bit set and only ever clears, so no later step can give back what an earlier
// one took, and a control stays enabled when no rule speaks against it. The pass also has effects
// of its own: it sets the 'moIr' and 'reDu' menus and can hide the tone windows.
void CLumivastUI::GetAvailableTools(ControlFlag* ioFlags)
{
    if (!ioFlags)
        return;
    StQuietPages quiet(*this);
    UInt32* w = ioFlags->word;
    for (int i = 0; i < 5; ++i)
        w[i] = 0xFFFFFFFF;
    const SWindowState s = CurrentState(*this, false);
    const bool noFree = !IsFreeItem(nullptr);
    const bool noCrop = !IsAvailableCropMode();
    const bool ignoreSize = IgnoreSizeUpdate();
    const UInt32 scanDPI = UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32));
    const bool maxBelowScan = CScanner::GetDPI(7, 0) < SInt32(scanDPI);

    if (s.multiCrop || Cap(kCapColorSetting) == 1) {
        w[3] &= ~0x20u;
        for (CToneWindow* tone : mToneWindows)
            if (tone)
                tone->SetLatentVisible(false);
    }
    if (s.image) {
        if (!IsColorMode(s.colorMode))
            w[3] &= ~0x40u;
    } else {
        if (s.film && !s.restored)
            w[0] &= ~0x1u;
        // 0xFE covers bits 0x2 to 0x80, the tools from move to rotate. Crop (0x1) and rulers
        // (0x100) lie outside it and are decided further down.
        w[4] &= ~0xFEu;
        if (IsSimpleMode())
            w[4] &= ~0xE0u;
        if (!s.restored)
            w[0] &= ~0x2u;
        w[3] &= ~(0x10u | 0x40u);
    }
    if (CScanner::GetDeviceType(kDeviceTypeCCDSensor))
        w[2] &= ~0x8u;
    // Zooming needs an image or a restored preview and a single crop. An empty crop forbids it
    // only for an unzoomed view without thumbnails, so the button still works when the view is
    // zoomed already.
    if (s.multiCrop || (!s.image && !s.restored) || (!s.thumbnails && !s.zoomed && s.emptyCrop))
        w[0] &= ~0x4u;
    if (!CIop::IsValidDescreen(UInt8(Cap(kCapDescreen)), 1))
        w[2] &= ~0x20u;
    SetPopup(*this, 'moIr', IndexOr(sOnOffItems.GetIndex(CIop::IsValidDescreen(UInt8(Cap(kCapDescreen)), 0) ? 1 : 0), 2));
    if (s.colorMode == kColorModeBlackWhite)
        w[2] &= ~0x40u;
    SetPopup(*this, 'reDu', IndexOr(sRemoveDustItems.GetIndex(ERemoveDust(Cap(kCapRemoveDust))), 1));
    if (s.image) {
        // With several crops the whole tool row from 0x1 to 0x80 goes, and the unit menu with it.
        // With one crop the move tool goes at zoom ratio 1.0, the same rule ListenToMessage
        // applies on kMsgZoomed.
        if (s.multiCrop)
            w[4] &= ~(0xFEu | 0x1u), w[1] &= ~0x4u;
        else if (mImageView && mImageView->GetZoomRatio() == 1.0)
            w[4] &= ~0x2u;
    }
    if (s.multiCrop || ignoreSize || noFree || noCrop)
        w[1] &= ~(0x10u | 0x8u);
    if (s.multiCrop || noCrop)
        w[1] &= ~0x40000u;
    if (!IsAvailAspectRatio() || noCrop)
        w[1] &= ~0x80000u;
    // The comparison behind maxBelowScan is strict: if GetDPI gives 1200 and the scan resolution
    // is 1200, the scale stays available, while the 'scCa' rule at the end counts equality as too
    // low.
    if (s.multiCrop || ignoreSize || maxBelowScan || noFree || noCrop)
        w[1] &= ~(0x20u | 0x100000u);
    if (ignoreSize)
        w[1] &= ~(0x20000u | 0x4u);
    // The multiple-crop buttons.
    bool multiButtons = false;
    // Without film, one of the two buttons remains: 'MuCp' (0x1) to begin, 'RsMc' (0x2) once
    // several crops exist. A 16-bit mode or an item that isn't free takes both. Film thumbnails
    // keep both from two frames up, and in every other case both go.
    if (s.image && !s.zoomed && !s.film) {
        if (Is16bitMode(s.colorMode) || noFree) {
            w[1] &= ~0x3u;
        } else {
            w[1] &= s.multiCrop ? ~0x1u : ~0x2u;
        }
        multiButtons = true;
    } else if (s.image && !s.zoomed && s.thumbnails && GetThumbnailMaximum() > 1) {
        multiButtons = true;
    }
    if (!multiButtons)
        w[1] &= ~0x3u;
    if (s.film && s.zoomed && !s.thumbnails)
        w[1] &= ~0x40u;
    if (s.multiCrop || s.thumbnails || noFree)
        w[4] &= ~0x100u;
    if (!IsAvailableDeroD())
        w[2] &= ~0x1u;
    if (s.colorMode == kColorModeBlackWhite)
        w[2] &= ~0x2u;
    if (!s.image || s.colorMode == kColorModeBlackWhite || s.multiCrop)
        w[2] &= ~0x20000u;
    // The tests for a missing image must stay ahead of the last one, which calls the image. An
    // image already in the mode keeps the menu in spite of an error; one not in it loses the menu.
    if (s.colorMode == kColorModeBlackWhite || !s.image || Cap(kCapColorSetting) == 2 ||
        (!IsStadCropChanged(nullptr, true) && !IsStadAvailable(nullptr, false, true)) || s.multiCrop ||
        (!s.image->IsStadMode() && s.image->GetStadError() != 0))
        w[3] &= ~0x2u;
    if (s.image && s.multiCrop)
        w[1] &= ~0x4u;
    // Film without an image can still be scanned from a restored preview, but there is nothing to
    // crop.
    if (s.film && !s.image) {
        if (!s.restored)
            w[0] &= ~0x8u;
        w[4] &= ~0x1u;
    }
    if (s.film)
        w[4] &= ~0x8u;
    if (s.film && s.image) {
        // A zoomed single frame loses all four of these controls, whether or not anything is
        // stored.
        if (!s.thumbnails && s.zoomed)
            w[2] &= ~(0x400u | 0x80u | 0x4000u | 0x8000u);
        else if (s.stored)
            w[2] &= ~0x4000u;
        if (s.thumbnails) {
            w[4] &= ~(0x4u | 0x2u);
            if (GetThumbnailMaximum() < 2)
                w[0] &= ~0x4u;
        }
    }
    if (s.film) {
        if (!s.image) {
            w[2] &= ~0x4000u;
            if (!s.thumbnails && s.zoomed && s.restored)
                w[2] &= ~0x8000u;
        }
        // On film 'GEts' and 'ReSe' exclude each other: a nonzero stored value closes the first,
        // zero closes the second.
        if (Cap(kCapFilmAGStored) == 0)
            w[2] &= ~0x8000u;
        if (s.stored)
            w[2] &= ~0x400u;
        // 'maCh' and 'maSe' need an image and nothing stored. Of the two, 'maSe' also needs
        // kCapFilmAG to be 0.
        if (s.stored || !s.image) {
            w[2] &= ~(0x200u | 0x100u);
        } else {
            if (!CScanner::GetDeviceType(kDeviceTypeFilmSection))
                w[2] &= ~0x400u;
            if (Cap(kCapFilmAG) != 0)
                w[2] &= ~0x100u;
        }
    } else {
        w[2] &= ~(0x4000u | 0x8000u | 0x80u | 0x400u);
    }
    // On film only the sensor type counts; otherwise the GetDPI value must also be above the scan
    // resolution.
    if (!CScanner::GetDeviceType(kDeviceTypeCCDSensor) || (!s.film && CScanner::GetDPI(7, 0) <= SInt32(scanDPI)))
        w[2] &= ~0x40000u;
}

// Enables the panes first and then sets the captions, menus and visibility that follow from the
// flags. It reads the state again itself, so the flags should come from a deciding pass made just
// before.
void CLumivastUI::UpdateControlSelf(ControlFlag* inFlags)
{
    if (!inFlags || IsDisableUpdateControls())
        return;
    StQuietPages quiet(*this);
    const UInt32* w = inFlags->word;
    const SWindowState s = CurrentState(*this, true);
    SendToAll(4003, 0, 0);
    for (const SControlBit& entry : kControlBits)
        for (PaneIDT id : entry.panes)
            if (id)
                UUI::Enable(this, id, (w[entry.word] & entry.bit) != 0);
    if (CToneWindow* hist = mToneWindows[kHistWindow]) {
        for (PaneIDT id : {'TnBB', 'TnBM', 'TnBW'})
            UUI::Enable(hist, id, (w[3] & 0x10) != 0);
        UUI::Enable(hist, 'Gray', (w[3] & 0x40) != 0);
    }
    // 0xE0 joins the bits of 'Mirr', 't 90' and 't270': the group is shown while at least one of
    // them is available.
    ShowOrHide(*this, 'Stol', (w[4] & 0xE0) != 0);
    // Captions and values that follow.
    Str255 caption;
    ::GetIndString(caption, 17001, s.zoomed ? 10 : 9);
    // The help tags compare this caption to choose the zoom button's text, so both must use the
    // same string indexes.
    if (LPane* zoom = FindPaneByID('ZomB'))
        zoom->SetDescriptor(caption);
    // The menu is changed silently, so the tool has to be called directly to take the rulers away.
    if (s.image && s.multiCrop && !s.film) {
        SetPopup(*this, 'tRlr', 0);
        OnRulerTool(false);
    }
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    if (main)
        main->UpdateScaleValue(0);
    const bool unsharp = Cap(kCapUnsharp) != 0 && s.colorMode != kColorModeBlackWhite;
    SetPopup(*this, 'unSh', IndexOr(sOnOffItems.GetIndex(unsharp ? 1 : 0), 2));
    SetPopup(*this, 'scCa',
             (!s.film && !(w[2] & 0x40000)) ? 1 : IndexOr(sOnOffItems.GetIndex(Cap(kCapCalibrateEveryScan)), 2));
    // Tone windows follow the colour mode: 1 for colour and black and white, 0 for grey.
    SendToAll(5300, IsGrayMode(s.colorMode) ? 0 : 1, 0);
    // With several crops both messages go out in either case, but in opposite order. The colour
    // setting 1 adds 5302 in the other modes too.
    if (s.colorMode != kColorModeBlackWhite) {
        SendToAll(5304, 0, 0);
        if (Cap(kCapColorSetting) == 1 || s.multiCrop)
            SendToAll(5302, 0, 0);
    } else {
        SendToAll(5302, 0, 0);
        if (s.multiCrop)
            SendToAll(5304, 0, 0);
    }
    // The correction menus.
    const SInt32 deroD = IndexOr(sDeroDTableItems.GetIndex((w[2] & 0x1) ? EDeroD(Cap(kCapDeroD)) : kDeroDOff), 1);
    SetPopup(*this, 'gerC', deroD);
    // The last position shown is kept, so the information window is told on a change and not at
    // each refresh. It is stored in one byte, which limits the list to 255 entries.
    if (deroD != SInt32(mRestorationItem)) {
        if (mInfoWindow)
            mInfoWindow->UpdateInfo('grcC');
        mRestorationItem = UInt8(deroD);
    }
    SetPopup(*this, 'gerG', IndexOr(sVuvuRTableItems.GetIndex((w[2] & 0x2) ? EVuvuR(Cap(kCapVuvuR)) : kVuvuROff), 1));
    EBackLight backLight = kBackLightOff;
    CImage* viewImage = mImageView ? mImageView->GetImage() : nullptr;
    // The preview image carries its own setting; another image in the view shows the stored
    // capability. With the bit cleared or no image the menu shows off.
    if ((w[2] & 0x20000) && viewImage)
        backLight = viewImage == mPreviewImage ? viewImage->GetMirel() : EBackLight(Cap(kCapBackLight));
    const SInt32 backLightIndex = IndexOr(sBackLightTableItems.GetIndex(backLight), 1);
    SetPopup(*this, 'LigH', backLightIndex);
    if (SInt32(Cap(kCapBackLight)) != backLightIndex && mInfoWindow)
        mInfoWindow->UpdateInfo('LIGh');
    // Sizes that mean nothing yet.
    if ((s.film && !s.image && !s.restored) || IgnoreSizeUpdate())
        for (PaneIDT id : {'aWid', 'aHei', 'aWiS', 'aHeS', 'stVt', 'stHz', 'DaSi'})
            EmptyText(*this, id);
    // Reserved thumbnails block the thumbnail buttons only in single-frame film view, and only
    // once an image or a restored preview is there.
    const bool reservedFrames = s.film && !s.thumbnails && (s.image || s.restored) && IsThumbnailReserved();
    for (PaneIDT id : {'ThuB', 'SThu'})
        UUI::Enable(this, id, s.film && !reservedFrames);
    // The menu is rebuilt only while this counter is above 0; otherwise it keeps its entries and
    // choice.
    if (mAutoToneMenuEnable.Get() > 0)
        RebuildAutoToneMenu(*this, s, (w[3] & 0x2) != 0, mInfoWindow);
    // The stored value is shown only for film on a scanner with the film section. All others show
    // the entry for 1, whatever is stored.
    SetPopup(*this, 'hiQu',
             IndexOr(sOnOffItems.GetIndex((s.film && CScanner::GetDeviceType(kDeviceTypeFilmSection))
                                              ? Cap(kCapHighQuality)
                                              : 1),
                     1));
    // Rulers.
    if (!(w[4] & 0x100) && UUI::GetValue(this, 'tRlr') != 0) {
        // As above, the menu makes no broadcast, so the rulers are taken down by a direct call.
        SetPopup(*this, 'tRlr', 0);
        OnRulerTool(false);
    } else if (mTempRulers && IsFreeItem(nullptr) && UUI::GetValue(this, 'tRlr') == 0) {
        OnRulerTool(true);
    }
    ::GetIndString(caption, 17001, s.film ? 14 : 15);
    if (LPane* multi = FindPaneByID('aMul'))
        multi->SetDescriptor(caption);
    if (s.film) {
        const bool frameTables = CScanner::GetDeviceType(kDeviceTypeFilmFrameTables) != 0;
        ShowOrHide(*this, 'vaFm', !frameTables);
        ShowOrHide(*this, 'vaFT', !frameTables);
        // Of the panes shown for want of frame tables, 'vaFm' can be used only with a single,
        // unzoomed frame.
        if (!frameTables)
            UUI::Enable(this, 'vaFm', !s.thumbnails && !s.zoomed);
        UUI::Hide(this, 'vaPr');
    } else {
        UUI::Show(this, 'vaPr');
        UUI::Hide(this, 'vaFm');
        UUI::Hide(this, 'vaFT');
    }
    ShowOrHide(*this, 'reDR', s.film);
    ShowOrHide(*this, 'reDT', !s.film);
    const bool colour = s.colorMode != kColorModeBlackWhite;
    ShowOrHide(*this, 'coTv', colour);
    ShowOrHide(*this, 'bwTv', !colour);
    UUI::Enable(this, 'ToLo', colour);
    UUI::Enable(this, 'ToSa', colour);
    if (!IsAvailableCropMode())
        EmptyText(*this, 'DaSi');
    if (mPreviewImage) {
        const COutputSizeItem* item = GetOutputSizeItem(mPreviewImage, nullptr);
        // An item that fixes the output size leaves no free width, height or scale, so their texts
        // are blanked after the enabling above.
        if (item && !item->IsFreeCropItem())
            for (PaneIDT id : {'aWid', 'aHei', 'aSca'})
                EmptyText(*this, id);
    }
}

// Runs both passes in their required order. While updates are disabled the second returns at once,
// but the first still runs, with its effects on the two menus and the tone windows.
void CLumivastUI::UpdateControls()
{
    ControlFlag flags;
    GetAvailableTools(&flags);
    UpdateControlSelf(&flags);
}
