// The scanning window's start-up: after the class library has made the panes, the toolbar icons,
// the pages, listeners, threads and help tags, then the pages' and the settings' start, the
// mode, the preview and the crop the window opens with.
#include "framework/ui/main/CLumivastUI.h"

#include "framework/detection/CThumbnailThread.h"
#include "framework/engine/CMessageSender.h"
#include "framework/engine/CScanner.h"
#include "framework/film/CFImage.h"
#include "framework/image/CImage.h"
#include "framework/twain/CCapMgr.h"
#include "framework/twain/CIop.h"
#include "framework/ui/main/AspectStatus.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/main/CPreviewFrame.h"
#include "framework/ui/main/CShield.h"
#include "framework/ui/main/MainWindowGuards.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CPageAdvanced.h"
#include "framework/ui/pages/CPageSimple.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "framework/ui/windows/CSoundThread.h"
#include "framework/ui/windows/CThumbnailListView.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LAMControlImp.h"
#include "platform/powerplant/LMultiPanelView.h"
#include "platform/powerplant/LString.h"
#include "platform/powerplant/LTabsControl.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/resources/MacResources.h"
#include "platform/twain/TWAIN.h"
#include "platform/ui/Controls.h"

namespace {

// The toolbar buttons and their icons (the hovered icon follows each id).
struct SToolbarIcon {
    PaneIDT pane;
    SInt32 icon;
};
// Ids step by two because the id after each one belongs to its hovered icon: 20300 is paired with
// 20301, so the next button starts at 20302. A new entry has to leave that neighbour free.
constexpr SToolbarIcon kToolbarIcons[] = {
    {'tCrp', 20300}, {'tMvI', 20302}, {'tZom', 20304}, {'AuCr', 20306}, {'NePo', 20308}, {'Mirr', 20310},
    {'t 90', 20314}, {'t270', 20312}, {'tRlr', 20316}, {'tIfo', 20318}, {'ThuB', 20322}, {'StIf', 20500},
    {'SMir', 20502}, {'St27', 20504}, {'St90', 20506}, {'SAuC', 20508}, {'SThu', 20512}, {'stRe', 20203},
};

// The status bar's texts and pictures that sit one pixel lower than the layout puts them.
constexpr PaneIDT kStatusPanesMovedDown[] = {'stPt', 'stCM', 'stRs', 'stHz', 'stVt'};

constexpr ResIDT kModeTabTitles = 17100;
// Initialize tells three cases apart: 1 keeps the stored crop, any other value resets it, and 2
// can also put the output size back to its default.
constexpr UInt32 kCapResetCrop = 0x8032;
constexpr UInt32 kCapPreviewKept = 0x800F;
constexpr UInt32 kCapFilmAGStored = 0x806A;
constexpr int32_t kMessageProcessRestoredPreview = 2201;
constexpr UInt32 kResetUnitsFlags = 0xFF000008;

CapValue Cap(UInt32 inID) { return CCapMgr::GetCapValue(inID, kCapNoType); }

}  // namespace

// The base class runs first because everything after it looks panes up by id. The toolbar table
// covers more buttons than a layout must have, so an absent pane is skipped.
void CLumivastUI::FinishCreateSelf()
{
    CLVWindow::FinishCreateSelf();
    for (const SToolbarIcon& button : kToolbarIcons)
        if (FindPaneByID(button.pane))
            UIcons::SetIcon(this, button.pane, button.icon);
    // This fills the page, view and scanner pointers that Initialize tests and uses. In the other
    // order Initialize would find them null and pass over the pages.
    InitializeSetting();
    Initialize();
    for (PaneIDT id : kStatusPanesMovedDown)
        if (LPane* pane = FindPaneByID(id))
            pane->MoveBy(0, 1, true);
    KeepSizeBoxOverStatusBar();
    // Both exemptions are set before the shield is attached, so it does not see a message without
    // them.
    mShield = new CShield(this);
    mShield->SetIgnoreMessage(2100);
    mShield->SetIgnoreMessage(2001);
    if (CIop* iop = CIop::GetIop())
        iop->AddAttachment(mShield, nullptr, true);
    CThumbnailListView::SetFocusOffMode(0);
}

void CLumivastUI::InitializeSetting()
{
    CImage::Register(kImageClassId, &CImage::CreateImage);
    mModeTabs = dynamic_cast<LTabsControl*>(FindPaneByID(kModeTabsID));
    if (mModeTabs) {
        // The maximum of a tabs control is its number of tabs, so both tabs must exist before they
        // are given titles. Tabs and string-list entries both count from 1.
        mModeTabs->SetMaxValue(2);
        for (SInt16 tab = 1; tab <= 2; ++tab) {
            Str255 title{};
            GetIndString(title, kModeTabTitles, tab);
            mModeTabs->SetTabTitle(tab, title);
        }
    }
    CIop* iop = CIop::GetIop();
    // The window is both the listener and the view searched for controls. The id names the
    // resource listing those controls, so an id given by the CIop takes precedence over 128.
    UReanimator::LinkListenerToControls(this, this, iop ? iop->GetMainUIWindowID() : kMainWindowID);
    if (!mBalloon)
        mBalloon = SetBalloonHelp(this, sBalloon, kBalloonCount, this);
    // With two panels the loop visits 2, then 1. Both have been switched to before GetPanel is
    // asked for them, and panel 1 is left current.
    if (auto* panels = dynamic_cast<LMultiPanelView*>(FindPaneByID(kModePanelsID))) {
        // Every panel is built now, the first shown last.
        for (ArrayIndexT panel = ArrayIndexT(panels->GetPanelCount()); panel >= 1; --panel)
            panels->SwitchToPanel(panel, false);
        mPageSimple = dynamic_cast<CPageSimple*>(panels->GetPanel(1));
        mPageAdvanced = dynamic_cast<CPageAdvanced*>(panels->GetPanel(2));
    }
    mImageView = dynamic_cast<CImageView*>(FindPaneByID('ImgV'));
    if (mImageView)
        mImageView->AddListener(this);
    mPreviewFrame = dynamic_cast<CPreviewFrame*>(FindPaneByID('PFrm'));
    if (mModeTabs)
        mModeTabs->AddListener(this);
    mScanner = iop ? iop->GetScanner() : nullptr;
    if (mScanner) {
        mScanner->GetPreScanDPI(mPreviewDPI, -1, 0);
        // Zeroed so that the name reads as an empty string if the scanner writes nothing into it.
        unsigned char name[256] = {};
        mScanner->GetDeviceName(name);
        CImage::SetDeviceName(reinterpret_cast<char*>(name));
        mScanThread = mScanner->GetScanThread();
    }
    mSoundThread = new CSoundThread;
    // Without a film unit mThumbnailThread stays null and the film image class is not registered,
    // so users of the thread must test for null.
    if (CScanner::GetDeviceType(kDeviceTypeFilmUnit)) {
        CImage::Register(kFilmImageClassId, &CFImage::CreateImage);
        mThumbnailThread = new CThumbnailThread(5, 0x20000);
        mThumbnailThread->AddListener(this);
    }
    // The handler needs the Mac control behind the pane, which is reached through an
    // LAMControlImp. With another implementation no handler is installed and the tabs draw as
    // usual.
    if (mModeTabs)
        if (auto* imp = dynamic_cast<LAMControlImp*>(mModeTabs->GetControlSubPane()->GetControlImp()))
            if (ControlRef control = imp->GetMacControl())
                mTabDrawHandler.Install(GetControlEventTarget(control), kEventClassControl, kEventControlDraw, this,
                                        &CLumivastUI::DrawFrame);
}

void CLumivastUI::Initialize()
{
    mInfoWindow = dynamic_cast<CInfoWindow*>(LWindow::CreateWindow(kInfoWindowID, this));
    if (mInfoWindow)
        mInfoWindow->SetupInfo();
    if (mPageSimple)
        mPageSimple->Initialize();
    if (mPageAdvanced)
        mPageAdvanced->Initialize();
    // The pages are initialized before the settings are loaded, and the mode is chosen after.
    // mAdvancedMode starts at 0, so a load that leaves it alone opens the simple page.
    LoadSettingFile();
    if (mAdvancedMode)
        AdvancedMode();
    else
        SimpleMode();
    PreviewSetting();
    AllInitializeSetting();
    CAdvMain* main = mPageAdvanced ? mPageAdvanced->GetAdvMain() : nullptr;
    // A one-time request: the flag is cleared at the end of the block.
    if (mResetUnits) {
        const bool reset = Cap(kCapResetCrop) != 1;
        if (main) {
            main->SetUnitsFlag(kResetUnitsFlags);
            if (reset)
                main->ResetSavedCrop();
        }
        // With the capability at 2, a light path of 0 and a fixed ratio, the call is (1, 1, 0, 1):
        // default size, crop reset, resolution kept. With the capability at 1, reset is false and
        // the call is (0, 0, 0, 0), which leaves the crop alone.
        if (Cap(kCapResetCrop) == 2 && Cap(ICAP_LIGHTPATH) == 0 && IsRatioFixedMode())
            ResetOutputSizeItem(1, reset, 0, 1);
        else
            ResetOutputSizeItem(0, reset, 0, 0);
        mResetUnits = 0;
    }
    if (mImageView) {
        TRect<double> crop;
        mImageView->GetCropRect(crop);
        // A preview restored from the cache is the only image the window starts with.
        const bool restored = mPreviewImage != nullptr;
        // Two separate reasons clear the crop. The first needs no restored preview, cropping
        // unavailable and a crop that is not empty. The second looks at capabilities alone: 0x800F
        // at 0 with 0x8032 at 2 clears it even over a restored preview.
        if ((!restored && !IsAvailableCropMode() && !crop.IsEmpty()) ||
            (Cap(kCapPreviewKept) == 0 && Cap(kCapResetCrop) != 1))
            mImageView->SetCropRect(TRect<double>(), false);
        if (IsAvailableCropMode() && !GetImage(false) && main) {
            // Read again because the step above may just have emptied it; the page must be told
            // the crop now in force.
            mImageView->GetCropRect(crop);
            main->OnCropChanged(&crop);
        }
    }
    if (Cap(ICAP_LIGHTPATH) == 1 && Cap(kCapFilmAGStored) == 0 && !IsAvailableCropMode() && main)
        main->ResetAGSetting(0, 1);
    if (mRestoredPreviewPending)
        if (CMessageSender* sender = CMessageSender::GetCurrentSender())
            sender->SendMessage(nullptr, kMessageProcessRestoredPreview, 0, 0);
    // The control flags depend on the mode, the preview and the tools, so this waits until those
    // are settled.
    UpdateControls();
    if (mAdvancedMode && mImageView)
        if (auto* field = dynamic_cast<LCommander*>(FindPaneByID('aCRs'))) {
            // Switching to the commander that is already the target does nothing. Going through
            // the image view first makes the field take the target afresh.
            LCommander::SwitchTarget(mImageView);
            LCommander::SwitchTarget(field);
        }
    OnThumbnailTool();
}

void CLumivastUI::AllInitializeSetting()
{
    // Both guards last until the function returns, so they also cover ResetSavedSwapMode at the
    // end.
    StEnableAutoToneMenu autoTone(this);
    StDisableImageProDlg noProgress(sMainUI);
    if (mAdvancedMode) {
        if (mPageAdvanced && mPageAdvanced->GetAdvMain())
            mPageAdvanced->GetAdvMain()->InitializeSetting();
        // Only a whole record: a short or damaged one gives the views nothing.
        Handle record = NewHandle(0);
        // If no handle can be allocated, the recorded aspect ratios are left out and start-up goes
        // on.
        if (record) {
            if (LoadUiInfo(record, 0, kUiInfoSize) && GetHandleSize(record) == Size(kUiInfoSize)) {
                SAspectStatus entries[kAspectEntryCount];
                // The decoder reads through a raw pointer into the handle, and the lock keeps the
                // block from moving meanwhile. The entries are a local array, so the handle can be
                // unlocked before they are applied.
                HLock(record);
                DecodeAspectEntries(reinterpret_cast<const UInt8*>(*record), size_t(GetHandleSize(record)), entries);
                HUnlock(record);
                ApllyKeepAspectRatio(entries);
            }
            // Reached whether or not the record was accepted, since the handle was allocated here.
            DisposeHandle(record);
        }
    } else if (mPageSimple) {
        mPageSimple->InitializeSetting();
    }
    ResetSavedSwapMode();
}
