// The colour tab of the preferences window: the colour setting, and the source and target
// profile menus built once from the installed profiles, parked while colour matching is off.
#include "framework/engine/CMessageSender.h"
#include "framework/engine/ColorModes.h"
#include "framework/ui/toolkit/UUI.h"
#include "framework/ui/toolkit/UUIGuards.h"
#include "framework/ui/windows/CPrefsWindow.h"
#include "platform/powerplant/LControl.h"
#include "platform/powerplant/LMenuController.h"
#include "platform/powerplant/LMultiPanelView.h"

namespace {

LMenuController* ProfilePopup(LView* inView, PaneIDT inID) { return dynamic_cast<LMenuController*>(inView->FindPaneByID(inID)); }

// The real menu a popup keeps in its user constant while it shows the empty one.
MenuRef ParkedMenu(LPane* inPopup) { return reinterpret_cast<MenuRef>(inPopup->GetUserCon()); }

// Every installed profile the filter keeps (input: scanner profiles; else RGB displays and
// printers) appended to the popup and the array; the wanted record selected, else one with its
// file name, else the first. The first ColorSync error stops the list where it is.
OSErr FillProfileMenu(LView* inView, PaneIDT inPopup, const SCMMProfInfo& inWanted, TArray<SCMMProfInfo>& ioProfiles,
                      UInt8 inInput)
{
    CMSearchRecord search{};
    search.filter = NewCMProfileFilterUPP(CMMSearchFilterProc);
    UInt32 count = 0;
    CMProfileSearchRef found = nullptr;
    // The address of inInput is the search's refcon, which is how the filter learns whether to
    // keep input or output profiles.
    OSErr err = OSErr(CMNewProfileSearch(&search, &inInput, &count, &found));
    if (err != noErr)
        return err;
    LPane* pane = inView->FindPaneByID(inPopup);
    auto* menu = dynamic_cast<LMenuController*>(pane);
    if (pane && menu) {
        StHideItem hidden(pane);
        ioProfiles.RemoveAllItems();
        SInt32 exact = -1;
        SInt32 byName = -1;
        for (UInt32 k = 1; k <= count; ++k) {
            CMProfileRef profile = nullptr;
            err = OSErr(CMSearchGetIndProfile(found, k, &profile));
            // Leaves the loop instead of returning, so the entries read so far still get a
            // selection and the search is disposed below.
            if (err != noErr)
                break;
            SCMMProfInfo record{};
            err = DescribeProfile(profile, &record);
            // Closed before the error is looked at, so the reference is released on both paths.
            CMCloseProfile(profile);
            if (err != noErr)
                break;
            // The record and its menu item are added together, so the array position matches the
            // item's place among those appended here. GatherProfiles relies on this when it
            // indexes the array by menu item.
            ioProfiles.AddItem(record);
            menu->AppendMenu(record.description, true);
            // The later of two identical profiles wins.
            if (EqualProfile(&inWanted, &record))
                exact = SInt32(k);
            else if (EqualFileNameOnly(&inWanted, &record))
                byName = SInt32(k);
        }
        menu->SetMenuMinMax();
        menu->SetCurrentMenuItem(exact != -1 ? exact : byName != -1 ? byName : 1);
    }
    CMDisposeProfileSearch(found);
    return err;
}

} // namespace

void CPrefsWindow::OnColorSetting(UInt32 inSetting, bool inUpdate)
{
    StStopListener quiet(this);
    mPrefs.colorSetting = inSetting;
    UInt32 tools = 0;
    GetAvailableTools(&tools);
    ShowRadios(kColorRadios, inSetting);
    // The real menus must be back in the popups before the lists are built, because
    // FillProfileMenu appends to whatever menu the popup holds and would otherwise fill the shared
    // empty one.
    DoChangeCSMenu(inSetting == 1, false);
    if (inSetting == 1)
        SetupProfileMenuList(mPrefs.sourceProfile, mPrefs.targetProfile);
    if (inUpdate)
        UpdateControlSelf(&tools);
}

// Acts only on the last tab and with the second colour radio on. The menus aren't built here: a
// message is posted to ask for it, and without a current sender nothing is posted.
void CPrefsWindow::CheckColorSync(UInt32 inTab)
{
    const UInt32 colorTab = PanelCount() - 1;
    if (inTab != colorTab || UUI::GetValue(this, kColorRadios[1]) == 0)
        return;
    if (CMessageSender* sender = CMessageSender::GetCurrentSender())
        sender->PostMessage(nullptr, kBuildProfileMenus, 1, 0, 0);
}

// Runs its work once per window. The built flag is set even after an error, so a later call
// returns noErr without searching again; if the source list fails, the target list isn't filled.
OSErr CPrefsWindow::SetupProfileMenuList(const SCMMProfInfo& inSource, const SCMMProfInfo& inTarget)
{
    if (mProfileMenusBuilt)
        return noErr;
    OSErr err = FillProfileMenu(this, kSourceProfiles, inSource, mSourceProfiles, 1);
    if (err == noErr)
        err = FillProfileMenu(this, kTargetProfiles, inTarget, mTargetProfiles, 0);
    mProfileMenusBuilt = true;
    UUI::UpdatePort(this);
    return err;
}

// Switches both popups between their real menu and the empty one. The menu handle itself tells the
// state: a popup showing the empty menu is parked, and its real menu waits in the user constant.
// inOwns is passed on as menu ownership only when enabling.
void CPrefsWindow::DoChangeCSMenu(bool inEnable, bool inOwns)
{
    const struct {
        PaneIDT pane;
        SInt16* saved;
    } popups[] = {{kSourceProfiles, &mSavedSourceItem}, {kTargetProfiles, &mSavedTargetItem}};
    MenuRef empty = LMenuController::GetEmptyMenu();
    for (const auto& popup : popups) {
        LPane* pane = FindPaneByID(popup.pane);
        auto* menu = dynamic_cast<LMenuController*>(pane);
        if (!menu)
            continue;
        const bool showsEmpty = menu->GetMacMenuH() == empty;
        if (!inEnable) {
            // Parking twice would store the empty menu over the real handle and lose it.
            if (showsEmpty)
                continue;
            // Before the lists are built there is no selection worth keeping, and the restore
            // below is skipped under the same condition.
            if (mProfileMenusBuilt)
                *popup.saved = SInt16(menu->GetCurrentMenuItem());
            pane->SetUserCon(reinterpret_cast<intptr_t>(menu->GetMacMenuH()));
            menu->SetMacMenuH(empty, false);
        } else if (showsEmpty) {
            MenuRef real = ParkedMenu(pane);
            if (!real)
                continue;
            menu->SetMacMenuH(real, inOwns);
            // Cleared once the menu is back, so the user constant holds a handle only while the
            // popup is parked.
            pane->SetUserCon(0);
            if (mProfileMenusBuilt) {
                menu->SetMenuMinMax();
                menu->SetCurrentMenuItem(*popup.saved);
            }
        } else if (inOwns) {
            // The real menu is already showing, so only its ownership changes.
            menu->SetOwnsMenu(true);
        }
    }
}

// Copies the selected records into the preferences. With another colour setting, a mode that isn't
// colour, an empty list or a missing popup, the stored profiles stay as they were.
void CPrefsWindow::GatherProfiles()
{
    if (mPrefs.colorSetting != 1 || !IsColorMode(EColorMode(mPrefs.colorMode)) || mSourceProfiles.GetCount() == 0 ||
        mTargetProfiles.GetCount() == 0)
        return;
    LMenuController* sourceMenu = ProfilePopup(this, kSourceProfiles);
    LMenuController* targetMenu = ProfilePopup(this, kTargetProfiles);
    if (!sourceMenu || !targetMenu)
        return;
    const SInt32 source = sourceMenu->GetCurrentMenuItem();
    const SInt32 target = targetMenu->GetCurrentMenuItem();
    // Menu items and array positions both count from 1; an item outside the list, such as 0 for no
    // selection, keeps the earlier profile.
    if (source >= 1 && source <= SInt32(mSourceProfiles.GetCount()))
        mPrefs.sourceProfile = mSourceProfiles[source];
    if (target >= 1 && target <= SInt32(mTargetProfiles.GetCount()))
        mPrefs.targetProfile = mTargetProfiles[target];
}
