/*
 * Runs a tab control: builds the strip, fills it from a 'tab#' resource and keeps the selected tab
 * and the control pane's value in step. Init must come first, as it makes the strip, and
 * InitializeTab next, because tabs take their colours, margin and direction when they are created.
 * A click reaches ListenToMessage as the tab's message and goes on to the pane's value; a value
 * set by code takes the opposite way through SetValue, quietly. Tab indexes start at 1 and follow
 * the order of the strip's sub-panes, with 0 for no tab. The strip holds the tabs, and
 * mSelectedTab only points at one of them.
 */
#include "framework/ui/toolkit/CLVTabsControl.h"

#include "framework/ui/toolkit/CLVTabsButton.h"
#include "framework/ui/toolkit/ULVDrawingUtils.h"
#include "platform/cf/CFString.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/LString.h"
#include "platform/powerplant/TArrayIterator.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UMemoryMgr.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/resources/MacResources.h"
#include "platform/ui/Appearance.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

constexpr SInt16 kLargeTabHeight = 20;
constexpr SInt16 kSmallTabHeight = 19;
// Stands for no icon, as 0 does; the tab's constructor tests for the same two values.
constexpr SInt16 kNoIcon = 32767;

bool HasIcon(SInt16 inIconID) { return inIconID != 0 && inIconID != kNoIcon; }

bool SameTitle(ConstStr255Param inA, ConstStr255Param inB)
{
    return inA[0] == inB[0] && std::memcmp(inA + 1, inB + 1, inA[0]) == 0;
}

// The tabs of the strip, in order.
std::vector<CLVTabsButton*> TabsOf(const CLVTabsButtonView* inStrip)
{
    std::vector<CLVTabsButton*> tabs;
    if (!inStrip)
        return tabs;
    TArrayIterator<LPane*> iterator(inStrip->GetSubPanes());
    LPane* pane = nullptr;
    while (iterator.Next(pane))
        if (auto* tab = dynamic_cast<CLVTabsButton*>(pane))
            tabs.push_back(tab);
    return tabs;
}

}  // namespace

// The control.

CLVTabsControl::CLVTabsControl(LStream* inStream, ClassIDT inImpID) : LTabsControl(inStream, inImpID)
{
    // The tab data follows the base class's data in the stream, so it can be read only after the
    // base constructor has finished.
    if (auto* imp = dynamic_cast<CLVTabsControlImp*>(GetControlSubPane()->GetControlImp()))
        imp->ReadDataFromStream(inStream);
}

CLVTabsControl::CLVTabsControl(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, MessageT inValueMessage,
                               SInt16 inControlKind, ResIDT inTextTraitsID, SInt16 inInitialValue, UInt32 inOptions,
                               const RGBColor& inPanel, const RGBColor& inTab, const RGBColor& inContent,
                               UInt32 inTitleMargin, ClassIDT inImpID)
    : LTabsControl(inPaneInfo, inViewInfo, inValueMessage, inControlKind, inTextTraitsID, inInitialValue, inImpID)
{
    if (auto* imp = dynamic_cast<CLVTabsControlImp*>(GetControlSubPane()->GetControlImp()))
        imp->InitializeTab(inOptions, inPanel, inTab, inContent, inTitleMargin);
}

// The implementation: set-up.

CLVTabsControlImp::CLVTabsControlImp(LStream* inStream) : LGAControlImp(inStream) {}

CLVTabsControlImp::~CLVTabsControlImp() = default;

void CLVTabsControlImp::Init(LControlPane* inControlPane, LStream* inStream)
{
    SInt16 kind = 0, traits = 0;
    Str255 title{};
    *inStream >> kind >> traits >> title;
    Init(inControlPane, kind, title, traits, 0);
}

void CLVTabsControlImp::Init(LControlPane* inControlPane, SInt16 inControlKind, ConstStringPtr, ResIDT inTextTraitsID,
                             SInt32)
{
    ULVDrawingUtils::Initialize();
    // Set before the strip is built, since BuildTabButtonView finds its superview and size through
    // the pane.
    mControlPane = inControlPane;
    mControlKind = inControlKind;
    mTextTraitsID = inTextTraitsID;
    mWantsLargeTab = inControlKind == kLargeTabKind;
    // The pane's initial value is the ID of the 'tab#' resource. It is saved here because the
    // value later becomes the selected tab's index.
    mTabListID = inControlPane->GetValue();
    BuildTabButtonView();
}

LView* CLVTabsControlImp::ControlView() const { return mControlPane ? mControlPane->GetSuperView() : nullptr; }

void CLVTabsControlImp::ReadDataFromStream(LStream* inStream)
{
    UInt32 options = 0, margin = 0;
    RGBColor panel{}, tab{}, content{};
    *inStream >> options;
    // The stream holds the colours in this order, three 16-bit channels each, between the options
    // and the margin.
    for (RGBColor* c : {&panel, &tab, &content})
        *inStream >> c->red >> c->green >> c->blue;
    *inStream >> margin;
    InitializeTab(options, panel, tab, content, margin);
}

void CLVTabsControlImp::InitializeTab(UInt32 inOptions, const RGBColor& inPanel, const RGBColor& inTab,
                                      const RGBColor& inContent, UInt32 inTitleMargin)
{
    mOptions = inOptions;
    mPanelColor = inPanel;
    mTabColor = inTab;
    mContentColor = inContent;
    mTitleMargin = inTitleMargin;
    if (IsVertical() && mTabButtonView) {
        // The strip turns and goes to the right edge.
        SDimension16 strip{}, control{};
        mTabButtonView->GetFrameSize(strip);
        mControlPane->GetFrameSize(control);
        // The extra 2 pixels make room for the tabs' shadow. In a control 300 wide and 200 high, a
        // strip 20 high becomes 22 wide and 180 high and moves right by 278, so it ends at 300.
        mTabButtonView->ResizeFrameTo(SInt16(strip.height + 2), SInt16(control.height - kLargeTabHeight), false);
        mTabButtonView->MoveBy(control.width - strip.height - 2, 0, false);
        mTabButtonView->SetFrameBinding(SBooleanRect{false, true, true, true});
    }
    // Must stay last: the tabs made here copy the colours and margin set above, and their places
    // depend on the direction.
    LoadTabTitlesFromTabList(ResIDT(mTabListID), 1);
}

void CLVTabsControlImp::BuildTabButtonView()
{
    LView* around = ControlView();
    // Without a superview there is no strip; mTabButtonView stays as it was, and the methods that
    // add tabs check it for null.
    if (!around)
        return;
    SDimension16 control{};
    mControlPane->GetFrameSize(control);
    SPaneInfo pane{};
    pane.paneID = 'BUTV';
    pane.width = control.width;
    pane.height = mWantsLargeTab ? kLargeTabHeight : kSmallTabHeight;
    pane.visible = true;
    pane.enabled = true;
    pane.bindings = SBooleanRect{true, false, true, false};
    pane.superView = around;
    SViewInfo view{};
    view.scrollUnit = {1, 1};
    mTabButtonView = new CLVTabsButtonView(pane, view);
}

// Identifiers.

PaneIDT CLVTabsControlImp::TabButtonIDFor(SInt32 inNumber)
{
    // The ID is 'tb' and two digits, padded with a space: 7 gives 'tb7 ' and 12 gives 'tb12'. Only
    // the first two digits fit, so 100 would give the same ID as 10.
    char text[8] = {'t', 'b', ' ', ' ', 0};
    std::snprintf(text + 2, 6, "%d", int(inNumber));
    for (int i = 2; i < 4; ++i)
        if (text[i] == 0)
            text[i] = ' ';
    return PaneIDT((UInt32(UInt8(text[0])) << 24) | (UInt32(UInt8(text[1])) << 16) | (UInt32(UInt8(text[2])) << 8) |
                   UInt32(UInt8(text[3])));
}

void CLVTabsControlImp::GetTabButtonID(PaneIDT& outID) { outID = TabButtonIDFor(GetNextIndex()); }

void CLVTabsControlImp::RebuildButtonIdentifiers()
{
    // Numbers the tabs afresh in strip order. The pane ID and the value message must change
    // together, because ListenToMessage uses the message as the ID to find the tab.
    ClearIndexCounter();
    for (CLVTabsButton* tab : TabsOf(mTabButtonView)) {
        PaneIDT id = 0;
        GetTabButtonID(id);
        tab->SetPaneID(id);
        tab->SetValueMessage(id);
    }
}

// Finding tabs.

const TArray<LPane*>* CLVTabsControlImp::GetTabButtons() const
{
    return mTabButtonView ? &mTabButtonView->GetSubPanes() : nullptr;
}

SInt16 CLVTabsControlImp::GetTabButtonCount() const { return SInt16(TabsOf(mTabButtonView).size()); }

CLVTabsButton* CLVTabsControlImp::GetTabButtonByIndex(SInt32 inIndex) const
{
    const auto tabs = TabsOf(mTabButtonView);
    // An index outside 1 to the count gives null, and callers rely on this for 0 as well.
    return inIndex >= 1 && inIndex <= SInt32(tabs.size()) ? tabs[size_t(inIndex - 1)] : nullptr;
}

SInt32 CLVTabsControlImp::GetCurrentTabIndex() const
{
    // Looked up each time instead of stored, so it stays right when tabs are inserted or removed
    // before the selected one.
    const auto tabs = TabsOf(mTabButtonView);
    const auto at = std::find(tabs.begin(), tabs.end(), mSelectedTab);
    return mSelectedTab && at != tabs.end() ? SInt32(at - tabs.begin()) + 1 : 0;
}

CLVTabsButton* CLVTabsControlImp::FindTabButtonByTitle(ConstStr255Param inTitle) const
{
    // With equal titles the first tab in strip order wins.
    for (CLVTabsButton* tab : TabsOf(mTabButtonView)) {
        Str255 title{};
        tab->GetDescriptor(title);
        if (LString::CompareBytes(title + 1, inTitle + 1, title[0], inTitle[0]) == 0)
            return tab;
    }
    return nullptr;
}

SInt32 CLVTabsControlImp::GetTabIndex(ConstStr255Param inTitle) const
{
    CLVTabsButton* found = FindTabButtonByTitle(inTitle);
    const auto tabs = TabsOf(mTabButtonView);
    const auto at = std::find(tabs.begin(), tabs.end(), found);
    return found ? SInt32(at - tabs.begin()) + 1 : 0;
}

bool CLVTabsControlImp::FindTabTitleByIndex(Str255 outTitle, SInt32 inIndex) const
{
    CLVTabsButton* tab = GetTabButtonByIndex(inIndex);
    // The caller's string is left as it was when there is no such tab.
    if (!tab)
        return false;
    tab->GetDescriptor(outTitle);
    return true;
}

SInt32 CLVTabsControlImp::GetLastTabButtonLocation() const
{
    const auto tabs = TabsOf(mTabButtonView);
    if (tabs.empty())
        return 0;
    Rect frame{};
    tabs.back()->CalcLocalFrameRect(frame);
    // The far edge of the last tab, in the strip's coordinates, is where the next tab starts; an
    // empty strip starts at 0.
    return IsVertical() ? frame.bottom : frame.right;
}

SInt16 CLVTabsControlImp::CalcTabButtonWidth(ConstStr255Param inTitle, Boolean inHasIcon) const
{
    StTextState textState;
    // Both ways of measuring below use the port's current font, so it has to be the tabs' font
    // first.
    UTextTraits::SetPortTextTraits(mTextTraitsID);
    SInt32 width = 0;
    Point bounds{0, 0};
    CFStringRef text = CFStringCreateWithPascalString(nullptr, inTitle, CFStringGetSystemEncoding());
    // StringWidth steps in when the string cannot be converted or the theme call fails.
    if (text && GetThemeTextDimensions(text, kThemeCurrentPortFont, kThemeStateActive, false, &bounds, nullptr) == noErr)
        width = bounds.h;
    else
        width = StringWidth(inTitle);
    if (text)
        CFRelease(text);
    // 24 is the tab's inset of 11 at both ends and 2 spare pixels; 20 is the icon's room. Text of
    // 50 with a margin of 4 and an icon gives 50 + 8 + 24 + 20 = 102, which leaves a title box of
    // 52.
    width += SInt32(2 * mTitleMargin) + 24 + (inHasIcon ? 20 : 0);
    return SInt16(width);
}

void CLVTabsControlImp::CalcLocalTabPanelRect(Rect& outRect) const
{
    mControlPane->CalcLocalFrameRect(outRect);
    const SInt16 strip = mWantsLargeTab ? kLargeTabHeight : kSmallTabHeight;
    // In a control 300 wide with large vertical tabs, the right edge becomes 300 - 20 - 2 = 278,
    // exactly where the turned strip begins.
    if (IsVertical())
        outRect.right = SInt16(outRect.right - strip);
    else
        outRect.top = SInt16(outRect.top + strip);
    outRect.right = SInt16(outRect.right - 2);
    outRect.bottom = SInt16(outRect.bottom - 2);
}

void CLVTabsControlImp::CalcTabButtonClipping(Rect& outRect) const
{
    CalcLocalTabPanelRect(outRect);
    // A band 3 pixels high at the panel's top, ending 6 short of the last tab's end. With large
    // horizontal tabs from left 0 to 180 it covers 20 to 23 vertically and 0 to 174 across.
    outRect.bottom = SInt16(outRect.top + 3);
    outRect.right = SInt16(outRect.left + GetLastTabButtonLocation() - 6);
}

// Selection.

void CLVTabsControlImp::SetValue(SInt32 inValue)
{
    // Setting the present index again does nothing, which also ends the round trip when
    // ListenToMessage sets the pane's value.
    if (inValue != GetCurrentTabIndex())
        SetSelectedTabButtonByIndex(inValue, true);
}

void CLVTabsControlImp::PostSetValue()
{
    const SInt32 index = GetCurrentTabIndex();
    if (mControlPane->GetValue() == index)
        return;
    // Bringing the pane's value into line is not a user's choice, so the control view is silenced
    // meanwhile. Broadcasting is turned on again only if it was on before.
    auto* broadcaster = dynamic_cast<LBroadcaster*>(ControlView());
    const bool wasBroadcasting = broadcaster && broadcaster->IsBroadcasting();
    if (wasBroadcasting)
        broadcaster->StopBroadcasting();
    mControlPane->SetValue(index);
    if (wasBroadcasting)
        broadcaster->StartBroadcasting();
}

void CLVTabsControlImp::SetSelectedTabButton(CLVTabsButton* inTab, Boolean inUpdate, Boolean inQuiet)
{
    if (inTab == mSelectedTab)
        return;
    // The old tab is switched off while mSelectedTab still points at it. Without inUpdate only the
    // pointer moves and the tabs' own values stay as they are.
    if (inUpdate && mSelectedTab)
        ToggleTabButtonState(mSelectedTab, false, inQuiet);
    mSelectedTab = inTab;
    if (inUpdate && inTab)
        ToggleTabButtonState(inTab, true, inQuiet);
}

void CLVTabsControlImp::SetSelectedTabButtonByIndex(SInt32 inIndex, Boolean inQuiet)
{
    // An index without a tab leaves the selection alone.
    if (CLVTabsButton* tab = GetTabButtonByIndex(inIndex))
        SetSelectedTabButton(tab, true, inQuiet);
}

void CLVTabsControlImp::ToggleTabButtonState(CLVTabsButton* inTab, Boolean inSelected, Boolean inQuiet)
{
    if (!inTab || inTab->IsSelected() == inSelected)
        return;
    if (inQuiet) {
        // A tab broadcasts its value message when its value changes, so the message is swapped for
        // msg_Nothing during the change and put back afterwards.
        const MessageT message = inTab->GetValueMessage();
        inTab->SetValueMessage(msg_Nothing);
        inTab->SetValue(inSelected ? 1 : 0);
        inTab->SetValueMessage(message);
    } else {
        inTab->SetValue(inSelected ? 1 : 0);
    }
    inTab->Draw(nullptr);
}

void CLVTabsControlImp::ListenToMessage(MessageT inMessage, void* ioParam)
{
    // The parameter is the tab's new value. Only 1, a tab being switched on, matters; the 0 from a
    // tab being switched off is ignored.
    if (!ioParam || *static_cast<SInt32*>(ioParam) != 1 || !ControlView())
        return;
    // The message of a tab is its pane ID, so it leads straight back to the sender.
    auto* tab = dynamic_cast<CLVTabsButton*>(ControlView()->FindPaneByID(PaneIDT(inMessage)));
    if (!tab)
        return;
    if (mSelectedTab && mSelectedTab != tab)
        ToggleTabButtonState(mSelectedTab, false, true);
    // The sender already has the value 1 and the old tab was switched off above, so only the
    // pointer has to move.
    SetSelectedTabButton(tab, false, true);
    // Comes after the pointer has moved, because the index is worked out from mSelectedTab.
    mControlPane->SetValue(GetCurrentTabIndex());
}

// Adding and removing tabs.

SInt16 CLVTabsControlImp::TabLength(CLVTabsButton* inTab) const
{
    SDimension16 size{};
    inTab->GetFrameSize(size);
    return IsVertical() ? size.height : size.width;
}

void CLVTabsControlImp::MoveTabsAfter(SInt32 inIndex, SInt32 inDelta, Boolean inRefresh)
{
    const auto tabs = TabsOf(mTabButtonView);
    // inIndex is the number of tabs that stay in place: 2 leaves the first two and moves the third
    // and later ones. A negative number moves all of them.
    for (size_t i = size_t(std::max<SInt32>(inIndex, 0)); i < tabs.size(); ++i)
        tabs[i]->MoveBy(IsVertical() ? 0 : inDelta, IsVertical() ? inDelta : 0, inRefresh);
}

CLVTabsButton* CLVTabsControlImp::CreateTabButton(ConstStr255Param inTitle, SInt16 inIconID, PaneIDT inID,
                                                  SDimension16 inSize, SPoint32 inLocation, Boolean inSelected)
{
    SPaneInfo pane{};
    pane.paneID = inID;
    pane.width = inSize.width;
    pane.height = inSize.height;
    pane.visible = true;
    pane.enabled = true;
    pane.left = inLocation.h;
    pane.top = inLocation.v;
    pane.superView = mTabButtonView;
    // Size and location come in as for a horizontal strip. A tab 80 by 20 at 100 along the strip
    // becomes 20 wide and 80 high at 100 down.
    if (IsVertical()) {
        std::swap(pane.width, pane.height);
        std::swap(pane.left, pane.top);
    }
    // The ID doubles as the value message, which ListenToMessage depends on.
    const SControlInfo control{inID, inSelected ? 1 : 0, 0, 1};
    auto* tab = new CLVTabsButton(pane, control, inTitle, true, mTextTraitsID, inIconID, mWantsLargeTab,
                                  IsVertical(), mTitleMargin);
    // The selected tab takes the panel's colour, the others the tab colour.
    tab->SetTabsColor(mPanelColor, mTabColor);
    tab->FinishCreate();
    tab->AddListener(this);
    // The new tab was created with the value 1, so this call only switches off the old tab and
    // moves the pointer.
    if (inSelected)
        SetSelectedTabButton(tab, true, true);
    return tab;
}

CLVTabsButton* CLVTabsControlImp::AddTabButton(ConstStr255Param inTitle, SInt16 inIconID, Boolean inSelected)
{
    if (!mTabButtonView)
        return nullptr;
    PaneIDT id = 0;
    GetTabButtonID(id);
    const SDimension16 size{CalcTabButtonWidth(inTitle, HasIcon(inIconID)),
                            mWantsLargeTab ? kLargeTabHeight : kSmallTabHeight};
    // The new tab starts where the last one ends.
    return CreateTabButton(inTitle, inIconID, id, size, SPoint32{GetLastTabButtonLocation(), 0}, inSelected);
}

void CLVTabsControlImp::InsertTabButtonAt(ConstStr255Param inTitle, SInt16 inIconID, SInt32 inIndex)
{
    if (!mTabButtonView)
        return;
    const SInt32 count = GetTabButtonCount();
    if (inIndex >= 1 && inIndex <= count) {
        CLVTabsButton* old = GetTabButtonByIndex(inIndex);
        const bool wasSelected = old->IsSelected();
        // The old tab's place is read before anything moves; the new tab takes over its starting
        // edge.
        Rect oldFrame{};
        old->CalcLocalFrameRect(oldFrame);
        PaneIDT id = 0;
        GetTabButtonID(id);
        const SDimension16 size{CalcTabButtonWidth(inTitle, HasIcon(inIconID)),
                                mWantsLargeTab ? kLargeTabHeight : kSmallTabHeight};
        // The location is given along the strip; CreateTabButton turns it for vertical tabs.
        const SPoint32 at{IsVertical() ? oldFrame.top : oldFrame.left, 0};
        CLVTabsButton* tab = CreateTabButton(inTitle, inIconID, id, size, at, false);
        // The strip's order defines the indexes, so the new tab is put in its place before
        // MoveTabsAfter counts. The tab that held the place is then inIndex + 1 and moves along
        // with those after it.
        mTabButtonView->MoveSubPaneTo(tab, inIndex);
        MoveTabsAfter(inIndex, TabLength(tab), true);
        // The selection stays at the index, not with the tab: the new tab takes it over from the
        // one that was pushed aside. This change is broadcast.
        if (wasSelected)
            SetSelectedTabButtonByIndex(inIndex, false);
    } else if (inIndex > count) {
        AddTabButton(inTitle, inIconID, false);
    }
    // IDs have room for two digits only, so past 99 the tabs are numbered again from the start.
    if (inIndex >= 1 && mIndexCounter > 99)
        RebuildButtonIdentifiers();
    mTabButtonView->Refresh();
}

void CLVTabsControlImp::RemoveTabButtonAt(SInt32 inIndex)
{
    CLVTabsButton* tab = GetTabButtonByIndex(inIndex);
    if (!tab)
        return;
    const bool wasSelected = tab == mSelectedTab;
    // Read while the tab still exists; it is needed to close the gap after the deletion.
    const SInt16 length = TabLength(tab);
    tab->Refresh();
    tab->Hide();
    // Cleared before the deletion, so that the new selection below does not try to switch off a
    // deleted tab.
    if (wasSelected)
        mSelectedTab = nullptr;
    delete tab;  // leaves the strip
    // Once tab 2 is gone, the former tab 3 is number 2, so one tab stays in place and the rest
    // move back by the removed length.
    MoveTabsAfter(inIndex - 1, -length, true);
    // The tab that moved up is selected, or the new last one: removing 2 of 3 selects 2, removing
    // 3 of 3 selects 2. After the only tab, index 0 finds nothing and no tab is selected.
    if (wasSelected)
        SetSelectedTabButtonByIndex(std::min<SInt32>(inIndex, GetTabButtonCount()), false);
    mTabButtonView->Refresh();
}

void CLVTabsControlImp::SetMaxValue(SInt32 inMaxValue)
{
    SInt32 count = GetTabButtonCount();
    // The count is brought to the maximum by adding tabs at the end or removing them from there;
    // an equal count changes nothing.
    for (; inMaxValue > count; ++count)
        AddTabButton(reinterpret_cast<ConstStr255Param>("\0"), kNoIcon, false);
    for (; inMaxValue < count && count > 0; --count)
        RemoveTabButtonAt(count);
}

void CLVTabsControlImp::DeleteAllTabButtons()
{
    if (mTabButtonView) {
        // Cleared first, as the selected tab is deleted with the others.
        mSelectedTab = nullptr;
        mTabButtonView->DeleteAllSubPanes();
        mControlPane->Refresh();
    }
    // No tab is left to clash with, so the numbers for new IDs can start again.
    ClearIndexCounter();
}

void CLVTabsControlImp::LoadTabTitlesFromTabList(ResIDT inResID, SInt16 inSelectIndex)
{
    Handle list = GetResource('tab#', inResID);
    // Four bytes are needed to read the count, which lies in bytes 2 and 3.
    if (!list || GetHandleSize(list) <= 3)
        return;
    // p points into the block while AddTabButton allocates memory, so the handle must not move.
    StHandleLocker locker(list);
    const UInt8* p = reinterpret_cast<const UInt8*>(*list);
    const Size size = GetHandleSize(list);
    // Read as signed, high byte first; a negative count adds no tabs.
    const SInt32 count = SInt16((p[2] << 8) | p[3]);
    Size offset = 4;
    SInt32 added = 0;
    // Entries that run past the resource's end are left out.
    for (SInt32 i = 0; i < count; ++i) {
        if (offset + 3 > size)
            break;
        const SInt16 iconID = SInt16((p[offset] << 8) | p[offset + 1]);
        const UInt8 length = p[offset + 2];
        // An entry is a 2-byte icon ID, a length byte, the title and 6 more bytes that are
        // skipped. A title of 7 characters takes 3 + 7 + 6 = 16 bytes, so the entry after the
        // first starts at 20.
        if (offset + 3 + length + 6 > size)
            break;
        Str255 title{};
        title[0] = length;
        std::memcpy(title + 1, p + offset + 3, length);
        AddTabButton(title, iconID, false);
        ++added;
        offset += 3 + length + 6;
    }
    // The range covers the tabs actually added, which can be fewer than the count in the resource.
    if (added > 0) {
        mControlPane->SetMinValue(1);
        mControlPane->SetMaxValue(added);
    }
    if (inSelectIndex > 0)
        SetSelectedTabButtonByIndex(inSelectIndex, true);
    if (mControlPane->GetControlImp() == this)
        PostSetValue();  // the value is the selected tab's index from now on
}

// Data tags.

void CLVTabsControlImp::SetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inDataSize, void* inDataPtr)
{
    if (inTag == kControlTabEnabledFlagTag) {
        CLVTabsButton* tab = GetTabButtonByIndex(inPartCode);
        if (tab && inDataPtr && inDataSize >= Size(sizeof(Boolean))) {
            if (*static_cast<Boolean*>(inDataPtr))
                tab->Enable();
            else
                tab->Disable();
        }
        return;
    }
    if (inTag == kControlTabInfoTag) {
        CLVTabsButton* tab = GetTabButtonByIndex(inPartCode);
        // The record must reach at least the length byte of the name.
        if (!tab || !inDataPtr || inDataSize < Size(offsetof(ControlTabInfoRec, name) + 1))
            return;
        ControlTabInfoRec info{};
        // A shorter record is allowed: the bytes not supplied stay zero, and those beyond the
        // record are not copied.
        std::memcpy(&info, inDataPtr, size_t(std::min<Size>(inDataSize, sizeof info)));
        Str255 old{};
        tab->GetDescriptor(old);
        if (!SameTitle(old, info.name)) {
            const bool hasIcon = tab->HasIconSuite();
            // Only the difference in width matters: a title that needs 95 instead of 80 widens
            // this tab by 15 and shifts the later ones by 15.
            const SInt32 delta = CalcTabButtonWidth(info.name, hasIcon) - CalcTabButtonWidth(old, hasIcon);
            MoveTabsAfter(inPartCode, delta, false);
            if (IsVertical())
                tab->ResizeFrameBy(0, SInt16(delta), false);
            else
                tab->ResizeFrameBy(SInt16(delta), 0, false);
        }
        tab->SetDescriptor(info.name);
        tab->SetIconResourceID(info.iconSuiteID);
        // Follows the loading of the icon, since the size is set only when there is a suite.
        tab->CalcIconSuiteSize();
        return;
    }
    LGAControlImp::SetDataTag(inPartCode, inTag, inDataSize, inDataPtr);
}

void CLVTabsControlImp::GetDataTag(SInt16 inPartCode, FourCharCode inTag, Size inBufferSize, void* inBuffer,
                                   Size* outDataSize) const
{
    if (inTag == kControlTabInfoTag) {
        CLVTabsButton* tab = GetTabButtonByIndex(inPartCode);
        if (!tab)
            Throw_(errInvalidPartCode);
        if (!inBuffer || inBufferSize < Size(sizeof(ControlTabInfoRec)))
            Throw_(errDataSizeMismatch);  // the record is 260 bytes whatever the caller has room for
        auto* info = static_cast<ControlTabInfoRec*>(inBuffer);
        tab->GetDescriptor(info->name);
        info->iconSuiteID = tab->GetIconResourceID();
        if (outDataSize)
            *outDataSize = sizeof(ControlTabInfoRec);
        return;
    }
    // The size is reported even without a tab or a buffer; the buffer is written only when both
    // are there.
    if (inTag == kControlTabEnabledFlagTag) {
        if (outDataSize)
            *outDataSize = 1;
        CLVTabsButton* tab = GetTabButtonByIndex(inPartCode);
        if (tab && inBuffer && inBufferSize >= 1)
            *static_cast<Boolean*>(inBuffer) = tab->GetEnabledState() == triState_On;
        return;
    }
    if (inTag == kControlTabContentRectTag) {
        Rect content{};
        CalcLocalTabPanelRect(content);
        // The frame pieces are taken off across the panel's width for vertical tabs and off its
        // height for horizontal ones.
        if (IsVertical()) {
            content.left = SInt16(content.left + ULVDrawingUtils::PartWidth(kPanelTopLeft));
            content.right = SInt16(content.right - ULVDrawingUtils::PartWidth(kPanelTopRight));
        } else {
            content.top = SInt16(content.top + ULVDrawingUtils::PartHeight(kPanelTopLeft));
            content.bottom = SInt16(content.bottom - ULVDrawingUtils::PartHeight(kPanelBottomLeft));
        }
        if (inBuffer && inBufferSize >= Size(sizeof content))
            std::memcpy(inBuffer, &content, sizeof content);
        // Reported even when the buffer is null or too small, so a caller can ask for the size
        // first.
        if (outDataSize)
            *outDataSize = sizeof content;
        return;
    }
    LGAControlImp::GetDataTag(inPartCode, inTag, inBufferSize, inBuffer, outDataSize);
}

// Colours.

Boolean CLVTabsControlImp::ApplyForeAndBackColors() const
{
    // A pattern with no bits set makes an erase show the plain back colour, here the content
    // colour.
    Pattern white{};
    std::memset(&white, 0, sizeof white);
    BackPat(&white);
    ForeColor(blackColor);
    RGBBackColor(&mContentColor);
    return true;
}

Boolean CLVTabsControlImp::GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const
{
    // Either pointer may be null when the caller wants only one colour.
    if (outForeColor)
        *outForeColor = RGBColor{0, 0, 0};
    if (outBackColor)
        *outBackColor = mContentColor;
    return true;
}
