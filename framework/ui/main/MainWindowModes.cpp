// The window's two modes: the simple page with its small toolbar, or the advanced page with
// the full toolbar and the preview, clear, zoom and scan buttons. A switch asks the page being
// left, shows the other page, moves the preview frame under the mode's toolbar and fits the
// image view into it.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/main/MainWindowState.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "framework/ui/windows/CBriContWindow.h"
#include "framework/ui/windows/CGammaWindow.h"
#include "framework/ui/windows/CAfterHistWindow.h"
#include "framework/ui/windows/CHalftoneWindow.h"
#include "framework/ui/windows/CHistWindow.h"
#include "framework/ui/windows/CToneCurveWindow.h"
#include "framework/ui/windows/CToneWindow.h"
#include "platform/powerplant/LMultiPanelView.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/twain/TWAIN.h"

#include <algorithm>

namespace {

// OnPanelMode reads the tabs and calls SimpleMode or AdvancedMode. Each first asks the page being
// left, and a refusal only puts the tabs back; otherwise the panel changes, the matching Self
// method swaps toolbars and sets mAdvancedMode, and the controls are updated. Layout runs in two
// steps that must keep their order: PlaceFrameUnder fixes the preview frame, then CalcFrameRect
// fits the image view inside it. Listening is stopped during a switch, so that setting the tabs
// does not start another one.
constexpr PaneIDT kAdvancedOnly[] = {'Tool', 'PrvB', 'Cler', 'Scan', 'ZomB'};
constexpr SInt16 kBelowToolbar = 5;

// Panels and tabs share their numbering: 1 is the simple page, 2 the advanced one.
void ShowPanel(CLumivastUI& inWindow, SInt32 inPanel)
{
    if (auto* panels = dynamic_cast<LMultiPanelView*>(inWindow.FindPaneByID(kModePanelsID)))
        panels->SwitchToPanel(inPanel);
    if (LTabsControl* tabs = inWindow.GetModeTabs())
        tabs->SetValue(inPanel);
}

void PutTabsBack(CLumivastUI& inWindow, SInt32 inValue)
{
    if (LTabsControl* tabs = inWindow.GetModeTabs())
        tabs->SetValue(inValue);
}

// The preview frame's top kBelowToolbar pixels below the toolbar.
void PlaceFrameUnder(CLumivastUI& inWindow, PaneIDT inToolbar, bool inRefresh)
{
    LPane* toolbar = inWindow.FindPaneByID(inToolbar);
    LPane* frame = inWindow.FindPaneByID('PFrm');
    Rect bar{}, box{};
    if (!toolbar || !frame || !toolbar->CalcPortFrameRect(bar) || !frame->CalcPortFrameRect(box))
        return;
    // The height shrinks by the distance the frame moves, so its bottom edge stays put. With the
    // toolbar ending at 60 and the frame starting at 40, the distance is 25: the frame loses 25
    // pixels and starts at 65. A negative distance makes it taller instead.
    const auto distance = SInt16(bar.bottom + kBelowToolbar - box.top);
    frame->ResizeFrameBy(0, SInt16(-distance), false);
    frame->MoveBy(0, distance, inRefresh);
}

}  // namespace

// Stands outside the unnamed namespaces and so has external linkage, unlike the helpers around it.
CAdvMain* MainSectionOf(CPageAdvanced* inPage) { return inPage ? inPage->GetAdvMain() : nullptr; }

namespace {

bool ProgramShown()
{
    CIop* iop = CIop::GetIop();
    return iop && iop->GetState() != 0;
}

}  // namespace

// A missing simple page cannot refuse, so leaving is then allowed.
bool CLumivastUI::LeaveSimpleMode() { return !mPageSimple || mPageSimple->LeaveSimpleMode(); }

bool CLumivastUI::LeaveAdvanceMode()
{
    CAdvMain* main = MainSectionOf(mPageAdvanced);
    // The refusal is tested first, so that a switch that does not happen leaves toolbar,
    // resolution and scale untouched.
    if (main && !main->LeaveAdvanceMode())
        return false;
    if (ProgramShown()) {
        DoResetToolbar();
        SetUpItemResolution(UInt32(CCapMgr::GetCapValue(ICAP_XRESOLUTION, TWTY_UINT32)));
        SetSavedScale(UInt16(Cap(kCapScale)));
    }
    return true;
}

void CLumivastUI::AdvancedMode()
{
    StStopListener quiet(this);
    if (!LeaveSimpleMode()) {
        PutTabsBack(*this, 1);
        return;
    }
    ShowPanel(*this, 2);
    AdvancedModeSelf();
    // The page is entered only after AdvancedModeSelf has set the mode and the layout.
    if (CAdvMain* main = MainSectionOf(mPageAdvanced)) {
        main->EnterAdvanceMode();
        main->StatusColorMode();
    }
    UpdateControls();
    UIcons::SetIcon(this, 'ThuB', Cap(ICAP_LIGHTPATH) == 1 && Cap(kCapThumbnails) ? 20320 : 20322);
}

void CLumivastUI::AdvancedModeSelf()
{
    for (PaneIDT id : kAdvancedOnly)
        UUI::Show(this, id);
    UUI::Hide(this, 'SToo');
    // Set before CalcFrameRect, which chooses its top margin by the mode.
    mAdvancedMode = 1;
    PlaceFrameUnder(*this, 'Tool', false);
    CalcFrameRect(false);
    AdjustRulers(false);
    if (LPane* frame = FindPaneByID('PFrm'))
        frame->Refresh();
}

void CLumivastUI::SimpleMode()
{
    StStopListener quiet(this);
    if (!LeaveAdvanceMode()) {
        PutTabsBack(*this, 2);
        return;
    }
    ShowPanel(*this, 1);
    SimpleModeSelf();
    {
        StDisableUpdate still(this);
        UpdateControls();
    }
    if (mPageSimple) {
        // The outer guard has stopped the window listening, but the page is entered with listening
        // on again. Both inner guards end with this block, and the outer one holds until the
        // method returns.
        StDisableUpdateControls batch(this);
        StStartListener listening(this);
        mPageSimple->EnterSimpleMode(1, 0);
    }
    UIcons::SetIcon(this, 'SThu', Cap(ICAP_LIGHTPATH) == 1 && Cap(kCapThumbnails) ? 20510 : 20512);
}

void CLumivastUI::SimpleModeSelf()
{
    SendToAll(5302);
    SendToAll(5304);
    // HandleMessage shows tone windows again only if they are latently visible, so clearing the
    // flag keeps them from returning in simple mode.
    for (CToneWindow* tone : mToneWindows)
        if (tone)
            tone->SetLatentVisible(false);
    UpdatePort();
    const bool thumbnails = Cap(ICAP_LIGHTPATH) == 1 && Cap(kCapThumbnails) != 0;
    // Raised only when thumbnails are in use, and cleared at the end of this method whichever way
    // it was.
    if (thumbnails)
        mEnteringSimpleMode = 1;
    StDisableUpdate still(this);
    if (ProgramShown() && IsFreeItem(nullptr) && mPageAdvanced)
        if (LPane* keep = mPageAdvanced->FindPaneByID('KPro')) {
            StStopListener quiet(this);
            // The control is hidden while its value is cleared and shown again only if it was
            // visible before. The window does not listen meanwhile, so the change is not handled
            // as a click.
            const bool shown = keep->GetVisibleState() != triState_Off;
            keep->Hide();
            keep->SetValue(0);
            if (shown)
                keep->Show();
        }
    PlaceFrameUnder(*this, 'SToo', true);
    for (PaneIDT id : kAdvancedOnly)
        UUI::Hide(this, id);
    UUI::Show(this, 'SToo');
    // The mode changes before the scale, zoom and layout calls below, so that they already work
    // for the simple page.
    mAdvancedMode = 0;
    if (ProgramShown())
        ChangeScale();
    if (mZoomIn)
        OnZoomPreview();
    UUI::SetValue(this, 'tRlr', 0);
    CalcFrameRect(false);
    if (LPane* frame = FindPaneByID('PFrm'))
        frame->Refresh();
    mEnteringSimpleMode = 0;
}

void CLumivastUI::DoResetToolbar()
{
    if (mImageView) {
        mImageView->ResetZoom(true);
        mImageView->SetViewState(EViewState(0));
    }
    DoResetNegaPosi();
    // The ruler state is saved first because OnRulerTool(false) clears mRulersShown.
    mRulersSaved = mRulersShown;
    if (mRulersShown)
        OnRulerTool(false);
}

void CLumivastUI::OnPanelMode()
{
    StDisableDrawInfo quiet(mInfoWindow);
    CAdvMain* main = MainSectionOf(mPageAdvanced);
    if (main)
        main->SetUnitsFlag(0xFF000006);
    // Any tab value but 1, or no tabs at all, means advanced. After a refused switch the steps
    // below still run, for the mode that stayed.
    if (mModeTabs && mModeTabs->GetValue() == 1)
        SimpleMode();
    else
        AdvancedMode();
    if (!IsAvailableCropMode())
        if (LPane* size = FindPaneByID('DaSi'))
            size->SetDescriptor(kEmptyText);
    if (CMessageSender* sender = CMessageSender::GetCurrentSender()) {
        // Removal comes before posting; the other way round it could take away the new 1104 as
        // well.
        sender->RemoveMessage(1010, 0);
        sender->RemoveMessage(1104, 1);
        sender->PostMessage(nullptr, 1104, 0, 0, 0);
    }
    {
        CMessageSender* sender = CMessageSender::GetCurrentSender();
        // 2000 is the live preview message that LocalizeAdjustSetting sends. While one is queued
        // the guard gets no window, and its scope ends right after UpdateControls.
        const bool liveQueued = sender && sender->ContainsMessage(2000, nullptr, nullptr);
        StEnableAutoToneMenu autoTone(liveQueued ? nullptr : this);
        UpdateControls();
    }
    if (mInfoWindow)
        for (UInt32 row : {UInt32('Scle'), UInt32('dSiz'), UInt32('Cali')})
            mInfoWindow->UpdateInfo(row);
    // The preview frame was refreshed by the switch and draws with the next update: drawing it
    // here leaves an update event queued, which holds the idle work (and the 1104 just posted,
    // so the close box) until the next event.
}

void CLumivastUI::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    // The window is marked resizable for the base call, and the mark is taken off afterwards only
    // if it was not there before.
    const bool wasResizable = HasAttribute(windAttr_Resizable);
    SetAttribute(windAttr_Resizable);
    CLVWindow::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
    if (!wasResizable)
        ClearAttribute(windAttr_Resizable);
    CalcFrameRect(inRefresh);
    AdjustRulers(inRefresh);
}

// Fits the image view into the preview frame with the proportions of the preview area, and centres
// it. In a frame of 422 by 452 at the origin, in advanced mode without rulers, the space is 400 by
// 400; an area of 8 by 10 gives a view of 320 by 400 at left 50, top 40.
void CLumivastUI::CalcFrameRect(unsigned char inRefresh)
{
    LPane* frame = FindPaneByID('PFrm');
    LPane* images = FindPaneByID('Imge');
    Rect f{}, current{};
    if (!frame || !images || !frame->CalcPortFrameRect(f) || !images->CalcPortFrameRect(current))
        return;
    double aw = mPreviewArea.right - mPreviewArea.left, ah = mPreviewArea.bottom - mPreviewArea.top;
    // Orientations 1 and 3 are quarter turns in TWAIN, so the sides change places.
    if (const auto orientation = Cap(ICAP_ORIENTATION); orientation == 1 || orientation == 3)
        std::swap(aw, ah);
    // No area yet (or a damaged one): the view keeps its place rather than fit 0/0.
    if (!(aw > 0) || !(ah > 0))
        return;
    const SInt16 top = IsAdvancedMode() ? 40 : 12;
    const SInt16 rulers = mRulersShown ? 24 : 0;
    // The rulers' 24 pixels are taken off before fitting and added back after it, so the
    // proportions hold for the picture and not for picture plus rulers.
    auto w = SInt16(f.right - f.left - 22 - rulers), h = SInt16(f.bottom - f.top - top - 12 - rulers);
    // The longer side is tried at full length first; if the other side then does not fit, that one
    // fills its space and the longer side is shortened.
    if (aw > ah) {
        const auto fitted = SInt16(w * ah / aw);
        if (fitted <= h)
            h = fitted;
        else
            w = SInt16(h * aw / ah);
    } else {
        const auto fitted = SInt16(h * aw / ah);
        if (fitted <= w)
            w = fitted;
        else
            h = SInt16(w * ah / aw);
    }
    // A very small frame can give negative sizes, which are held at 0.
    w = SInt16(std::max<int>(w + rulers, 0));
    h = SInt16(std::max<int>(h + rulers, 0));
    images->ResizeFrameTo(w, h, false);
    // The 22 pixels are 10 to the left and 12 to the right, so a view of full width starts 10 in.
    const auto left = SInt16(f.left + (f.right - f.left - 22 - w) / 2 + 10);
    const auto place = SInt16(f.top + (f.bottom - f.top - top - 12 - h) / 2 + top);
    images->MoveBy(SInt32(left - current.left), SInt32(place - current.top), inRefresh != 0);
}

// The order of the array is a contract: each slot is cast to one window type, and a window in the
// wrong slot leaves that typed pointer null. The last slot is also the one HandleMessage shows
// alone when the colour mode is 0.
void CLumivastUI::SetAdvancedPagePieces(CToneWindow* const (&inToneWindows)[kToneWindowCount],
                                        LView* const (&inSections)[3])
{
    for (SInt32 i = 0; i < kToneWindowCount; ++i)
        mToneWindows[i] = inToneWindows[i];
    mBriContWindow = dynamic_cast<CBriContWindow*>(inToneWindows[0]);
    mGammaWindow = dynamic_cast<CGammaWindow*>(inToneWindows[1]);
    mHistWindow = dynamic_cast<CHistWindow*>(inToneWindows[2]);
    mToneCurveWindow = dynamic_cast<CToneCurveWindow*>(inToneWindows[3]);
    mAfterHistWindow = dynamic_cast<CAfterHistWindow*>(inToneWindows[4]);
    mHalftoneWindow = dynamic_cast<CHalftoneWindow*>(inToneWindows[5]);
    for (SInt32 i = 0; i < 3; ++i)
        mSectionViews[i] = inSections[i];
}
