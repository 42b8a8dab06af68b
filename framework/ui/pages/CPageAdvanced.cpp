// The advanced page's life: its three sections made and linked to the page's controls, its
// section views stacked, the tone windows made once and opened by the page's buttons.
#include "framework/ui/pages/CPageAdvanced.h"

#include "framework/engine/CScanner.h"
#include "framework/ui/main/CLumivastUI.h"
#include "framework/ui/pages/CAdvImage.h"
#include "framework/ui/pages/CAdvMain.h"
#include "framework/ui/pages/CAdvTone.h"
#include "framework/ui/main/CImageView.h"
#include "framework/ui/toolkit/CIconDB.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/windows/CInfoWindow.h"
#include "framework/ui/windows/CToneWindow.h"
#include "platform/core/MacMemory.h"
#include "platform/powerplant/LException.h"
#include "platform/powerplant/LPopupButton.h"
#include "platform/powerplant/UDesktop.h"
#include "platform/powerplant/UReanimator.h"
#include "platform/ui/Windows.h"

#include <iterator>
#include <new>

// This pointer is read when the page is created, not only later: FinishCreateSelf takes the
// preview view and the icon target from it. If it is still null then, the sections are not added
// as listeners of the preview and no icons are set, and Initialize does not make up for either.
CLumivastUI* CPageAdvanced::sMainUI = nullptr;

// AppendView pushes the sections in this order and AdjustViews stacks them in the order they were
// pushed, so changing the order here moves the sections on the page.
const ResIDT CPageAdvanced::sSectionIDs[kSectionCount] = {2006, 2007, 2008, 2009, 2010, 2011, 2012, 2004, 2002, 2003};
// A window's position here is also its slot in the array Initialize hands to the main window. 1008
// stands before 1007, so slot 4 holds window 1008 and slot 5 holds 1007.
const short CPageAdvanced::sFloatingWindows[kFloatingWindowCount] = {1003, 1004, 1005, 1006, 1008, 1007};

namespace {

constexpr ResIDT kPageListeners = 130;
constexpr ResIDT kFilmSizeMenuFrames = 4005;
constexpr ResIDT kFilmSizeMenu = 16070;

struct SPaneIcon {
    PaneIDT pane;
    SInt32 icon;
};
constexpr SPaneIcon sAdvancedIcon[] = {
    {'KPro', 20003}, {'Cha1', 20000}, {'TnBC', 20104}, {'TnGm', 20105}, {'TnHg', 20106},
    {'TnCv', 20107}, {'TnBW', 30007}, {'ToSe', 20118}, {'OsIC', 20400}, {'ToLo', 20100},
    {'ToSa', 20101}, {'stHo', 20202}, {'icWi', 20201}, {'stVe', 20202}, {'icHe', 20201},
};
static_assert(std::size(sAdvancedIcon) == 15);

// The tone windows' buttons.
struct SToneButton {
    MessageT message;
    short window;
};
constexpr SToneButton kToneButtons[] = {
    {'TnBC', 1003}, {'TnGm', 1004}, {'TnHg', 1005}, {'TnCv', 1006}, {'ToSe', 1008}, {'TnBW', 1007},
};

// The sections are allocated with the nothrow form of new, so a failure arrives here as null and
// is turned into an LException. MemError may report no error even then, in which case memFullErr
// is thrown so that the exception never carries a zero code.
template <class T> T* Made(T* inObject)
{
    if (!inObject) {
        const OSErr error = MemError();
        throw LException(error ? error : OSErr(memFullErr), "a section of the advanced page");
    }
    return inObject;
}

// A listener linked to the controls of a link list, when the list exists.
void LinkIfListed(LListener* inListener, LView* inContainer, ResIDT inList)
{
    if (!inListener || !inContainer)
        return;
    try {
        UReanimator::LinkListenerToBroadcasters(inListener, inContainer, inList);
    } catch (const LException&) {
        // A container without a link list has no controls that broadcast to the sections.
    }
}

}  // namespace

CPageAdvanced::CPageAdvanced(LStream* inStream) : LView(inStream) {}

// Each pointer is cleared as soon as its section is deleted, so a getter called while the
// remaining sections are destroyed returns null instead of a dangling pointer. The main section
// goes first, so the destructors of the other two cannot count on it.
CPageAdvanced::~CPageAdvanced()
{
    delete mAdvMain;
    mAdvMain = nullptr;
    delete mAdvImage;
    mAdvImage = nullptr;
    delete mAdvTone;
    mAdvTone = nullptr;
}

// Returns the number of tone windows; a caller that wants only the count may pass null. The table
// handed out is static and must not be freed.
SInt32 CPageAdvanced::GetFloatingWindowID(const short** outTable)
{
    if (outTable)
        *outTable = sFloatingWindows;
    return kFloatingWindowCount;
}

// The three sections must exist before any section view is appended, because AppendView links them
// to the new view's controls and skips those that are still null. A failed allocation leaves this
// method as an exception from Made.
void CPageAdvanced::FinishCreateSelf()
{
    CImageView* preview = sMainUI ? sMainUI->GetPreviewView() : nullptr;
    auto adopt = [&](LListener* inSection) {
        LinkIfListed(inSection, this, kPageListeners);
        if (preview)
            preview->AddListener(inSection);
    };
    mAdvMain = Made(new (std::nothrow) CAdvMain(this));
    adopt(mAdvMain);
    mAdvImage = Made(new (std::nothrow) CAdvImage(this));
    adopt(mAdvImage);
    mAdvTone = Made(new (std::nothrow) CAdvTone(this));
    adopt(mAdvTone);
    LinkIfListed(this, this, kPageListeners);
    if (auto* container = dynamic_cast<LView*>(FindPaneByID('imaP'))) {
        for (ResIDT id : sSectionIDs)
            AppendView(container, id);
        // Every section starts collapsed. A section without a 'vExp' pane returns early from
        // OnExpandView and triggers no stacking, which is why AdjustViews is still called once
        // after the loop.
        for (LView* section : mSections)
            OnExpandView(section, 0);
        AdjustViews(container);
    }
    // After the sections: their tone buttons take icons of the table too.
    if (sMainUI)
        for (const SPaneIcon& row : sAdvancedIcon)
            UIcons::SetIcon(sMainUI, row.pane, row.icon);
}

// Meant to run once, after FinishCreateSelf: nothing here checks for an earlier call, so a second
// one would create another set of tone windows. The windows receive the tone section before
// OnCalcToneCurve runs, and the info update comes last, when the image section has been registered
// as a provider.
void CPageAdvanced::Initialize()
{
    // The zeroed array leaves null in the slot of a window that fails to load or is of another
    // class. Its length comes from CLumivastUI, so kToneWindowCount must not be smaller than
    // kFloatingWindowCount.
    CToneWindow* tones[CLumivastUI::kToneWindowCount] = {};
    for (SInt32 i = 0; i < kFloatingWindowCount; ++i) {
        try {
            LWindow* window = LWindow::CreateWindow(sFloatingWindows[i], sMainUI);
            tones[i] = dynamic_cast<CToneWindow*>(window);
            if (tones[i])
                tones[i]->Initialize(mAdvTone, sMainUI);
        } catch (const LException&) {
            // A tone window that cannot be made stays null; its button opens nothing.
        }
    }
    if (sMainUI) {
        // FindSection gives null for a section that was not made, so entries of this array can be
        // null.
        LView* sections[3] = {FindSection('Vie3'), FindSection('Vie4'), FindSection('Vie5')};
        sMainUI->SetAdvancedPagePieces(tones, sections);
    }
    if (auto* filmSize = dynamic_cast<LPopupButton*>(FindPaneByID('aFSz'))) {
        const ResIDT menuID = CScanner::GetDeviceType(kDeviceTypeFilmSizeMenu) ? kFilmSizeMenuFrames : kFilmSizeMenu;
        filmSize->SetMenuID(menuID);
    }
    if (mAdvMain)
        mAdvMain->Initialize();
    // The image section answers the correction rows (it goes on registering itself once its
    // own start-up is built).
    if (CInfoWindow* info = CInfoWindow::GetInfoWindow())
        if (mAdvImage)
            info->AddInfoProvider(mAdvImage);
    if (mAdvTone)
        mAdvTone->OnCalcToneCurve(true);
    if (CInfoWindow* info = CInfoWindow::GetInfoWindow())
        info->UpdateInfo('_All');
}

// Tone buttons are looked up first: 'TnCv', for example, matches the row with 1006 and opens that
// window. Messages that match neither the table nor one of the three section IDs are ignored.
void CPageAdvanced::ListenToMessage(MessageT inMessage, void*)
{
    for (const SToneButton& button : kToneButtons)
        if (button.message == inMessage) {
            ShowToneWindow(button.window);
            return;
        }
    // The message value doubles as the section's pane ID, so it is used directly for the lookup;
    // -1 makes OnExpandView toggle.
    if ((inMessage == 'Vie3' || inMessage == 'Vie4' || inMessage == 'Vie5') && sMainUI)
        if (auto* section = dynamic_cast<LView*>(sMainUI->FindPaneByID(PaneIDT(inMessage))))
            OnExpandView(section, -1);
}

void CPageAdvanced::HandleMessage(int32_t message, uintptr_t, uintptr_t)
{
    if (message == 4003)
        HandleShowHideView();
}

// Works only on a window that already exists, so before Initialize, or for a window that failed to
// load, the call does nothing.
void CPageAdvanced::ShowToneWindow(short inWindowID)
{
    auto* window = dynamic_cast<CToneWindow*>(LWindow::FindWindowByID(inWindowID));
    if (!window)
        return;
    window->Show();
    // While a modal window is open, the tone window is placed behind the bottommost one so that it
    // cannot cover a dialog waiting for an answer. Only without a modal window is it selected.
    if (LWindow* modal = UDesktop::FetchBottomModal())
        SendBehind(window->GetMacWindow(), modal->GetMacWindow());
    else
        window->Select();
}

void CAdvScrollView::UpdatePort()
{
    // Refresh only marks the area as needing a redraw, so it has to come before the port update.
    Refresh();
    UUI::UpdatePort(this);
}
