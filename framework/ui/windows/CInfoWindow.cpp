// The information window's life, its rows and their queue, and how it floats.
#include "framework/ui/windows/CInfoWindow.h"

#include "framework/engine/StCurResAndSetLVResFile.h"
#include "framework/twain/CIop.h"
#include "platform/events/MacEvents.h"
#include "platform/powerplant/LSeparatorLine.h"
#include "platform/powerplant/LStaticText.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/LView.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/quickdraw/QDPorts.h"
#include "platform/quickdraw/QDText.h"
#include "platform/ui/Menus.h"
#include "platform/ui/Windows.h"

#include <cstring>

// Shows rows of titles and values supplied by registered providers and keeps the window as tall as
// its visible rows. UpdateInfo asks the providers for a tag and hands the answer to
// SetInformation, or to a queue that FlushInfo empties later when drawing is disabled. SetupInfo
// has to build the rows first, because an answer without a row is dropped. Rows and separators
// share one convention: a user constant of zero means the entry takes no space, and a separator's
// constant counts the visible rows of its group.
CInfoWindow* CInfoWindow::sInfoWindow = nullptr;

namespace {

constexpr EInfoTag kVersionTags[] = {'dVer', 'lVer', 'Intf'};
constexpr EInfoTag kInputTags[] = {'iSrc', 'PSiz', 'iWid', 'iHei'};
constexpr EInfoTag kOutputTags[] = {'Colr', 'Reso', 'OpSn', 'oWid', 'oHei', 'Scle', 'dSiz'};
constexpr EInfoTag kCorrectionTags[] = {'AuTO', 'Unsh', 'Desc', 'Dust', 'grcC', 'grcG',
                                        'LIGh', 'AuGa', 'AuEt', 'SaAu', 'HihQ', 'Cali'};
constexpr EInfoTag kColourTags[] = {'ColS', 'SiCK'};

constexpr PaneIDT kInfoViewID = 'infV';
constexpr PaneIDT kTitleID = 'titl';
constexpr PaneIDT kTextID = 'text';
constexpr PaneIDT kLastRowID = 'dumy';
constexpr ResIDT kContextMenuID = 20000;
// The left and top that ShowSelf reads as a window that has no place of its own yet.
constexpr SInt16 kNeverPlaced = -30000;
constexpr SInt16 kActivationAll = 2;
constexpr SInt16 kActivationIndependent = 1;

LStaticText* TextOf(LView* inRow, PaneIDT inID)
{
    return inRow ? dynamic_cast<LStaticText*>(inRow->FindPaneByID(inID)) : nullptr;
}

SInt16 HeightOf(const LPane* inPane)
{
    SDimension16 size{};
    inPane->GetFrameSize(size);
    return size.height;
}

SInt16 WidthOf(const LPane* inPane)
{
    SDimension16 size{};
    inPane->GetFrameSize(size);
    return size.width;
}

// How many lines the text takes at its pane's width in its text traits (at least one).
SInt32 LineCount(LStaticText* inText)
{
    Str255 text{};
    inText->GetDescriptor(text);
    if (text[0] == 0)
        return 1;
    // Lines are measured in the port's current font, so the pane's traits are set for the
    // measuring and the guard puts the old text state back.
    StTextState textState;
    UTextTraits::SetPortTextTraits(inText->GetTextTraitsID());
    const SInt32 length = text[0];
    Ptr chars = reinterpret_cast<Ptr>(text + 1);
    SInt32 start = 0, lines = 0;
    while (start < length && lines < 255) {
        // The width is a 16.16 fixed-point number, so 200 pixels are passed as 200 << 16.
        // StyledLineBreak changes both the width and the offset, so each line starts with fresh
        // values; the nonzero offset marks the start of a line.
        Fixed width = Fixed(SInt32(WidthOf(inText)) << 16);
        SInt32 offset = 1;
        StyledLineBreak(chars, length, start, length, 0, &width, &offset);
        ++lines;
        // A break that does not move on still counts its line, and the rest goes to the next.
        start = offset > start ? offset : start + 1;
    }
    return lines > 0 ? lines : 1;
}

// Null is copied as an empty string. The target needs room for the length byte and up to 255
// characters.
void CopyPString(unsigned char* outTo, const unsigned char* inFrom)
{
    const size_t n = inFrom ? inFrom[0] : 0;
    outTo[0] = UInt8(n);
    if (n)
        std::memcpy(outTo + 1, inFrom + 1, n);
}

}  // namespace

// The groups and their tags stand in the order of the rows from top to bottom. The counts are
// written by hand: a tag added to a table needs its count raised here, or it gets no row and a
// request for all tags passes it by.
const SInfoGroup CInfoWindow::sInfoTags[5] = {
    {3, kVersionTags}, {4, kInputTags}, {7, kOutputTags}, {12, kCorrectionTags}, {2, kColourTags}};

CInfoWindow::CInfoWindow(LStream* inStream) : CLVWindow(inStream)
{
    *inStream >> mTitleWidth >> mTextTraits;
    TextTraitsRecord traits{};
    UTextTraits::LoadTextTraits(mTextTraits, traits);
    // The line height is the font size plus 4, so size 10 gives 14. Row heights and the fitting of
    // long texts are multiples of it.
    mLineHeight = SInt16(traits.size + 4);
    mTextHeight = mLineHeight;
    sInfoWindow = this;
}

CInfoWindow::~CInfoWindow()
{
    // A newer window may have taken the pointer since, and the end of an older one must not clear
    // it.
    if (sInfoWindow == this)
        sInfoWindow = nullptr;
}

void CInfoWindow::AddInfoProvider(CInfoProvider* inProvider)
{
    // A provider is listed once, however often it registers. The order of registration matters, as
    // GetInformation takes the first that answers.
    if (inProvider && mProviders.FetchIndexOf(inProvider) == LArray::index_Bad)
        mProviders.AddItem(inProvider);
}

void CInfoWindow::RemoveInfoProvider(CInfoProvider* inProvider) { mProviders.Remove(inProvider); }

void CInfoWindow::GrowWindowBy(SInt32 inHeight)
{
    Rect port{};
    GetWindowPortBounds(GetMacWindow(), &port);
    ResizeWindowTo(SInt16(port.right - port.left), SInt16(port.bottom - port.top + inHeight));
}

LView* CInfoWindow::MakeSeparator(SInt32 inTop)
{
    // The group is 4 higher than the line and the line sits 2 below its top, which leaves 2 free
    // on either side: a line of 3 makes a group of 7.
    SPaneInfo pane{0, mRowWidth, SInt16(mSeparatorHeight + 4), true, true, {}, 0, inTop, 0, mInfoView};
    auto* group = new LView(pane, SViewInfo{});
    SPaneInfo line{0, mRowWidth, mSeparatorHeight, true, true, {}, 0, 2, 0, group};
    // The new pane is not kept in a variable because its constructor hangs it into the group,
    // which then owns it. The panes of the rows are made the same way.
    new LSeparatorLine(line);
    // Starts at no visible rows; MakeRow adds one for each row it builds under this separator.
    group->SetUserCon(0);
    mRowViews.AddItem(group);
    return group;
}

LView* CInfoWindow::MakeRow(EInfoTag inTag, SInt32 inTop, LView* inSeparator)
{
    // The last row has no height and no texts. It ends the list without adding to the window's
    // height.
    const SInt16 height = inTag == kLastRowID ? 0 : SInt16(mTextHeight + 4);
    // The 1 near the end is the user constant, which marks the row as shown from the start.
    SPaneInfo pane{PaneIDT(inTag), mRowWidth, height, true, true, {}, 0, inTop, 1, mInfoView};
    auto* row = new LView(pane, SViewInfo{});
    mRowViews.AddItem(row);
    if (inTag == kLastRowID)
        return row;
    const unsigned char empty[1] = {0};
    SPaneInfo title{kTitleID, mTitleWidth, mLineHeight, true, true, {}, 0, 2, 0, row};
    new LStaticText(title, empty, mTextTraits);
    // The text pane's user constant holds the pointer to the group's separator, null in the first
    // group. SetInformation casts it back to find the counter to change, so nothing else may be
    // stored there.
    SPaneInfo text{kTextID, mTextWidth, mTextHeight, true, true, {}, mTitleWidth, 2,
                   reinterpret_cast<intptr_t>(inSeparator), row};
    new LStaticText(text, empty, mTextTraits);
    if (inSeparator)
        inSeparator->SetUserCon(inSeparator->GetUserCon() + 1);
    return row;
}

void CInfoWindow::SetupInfo()
{
    mInfoView = dynamic_cast<LView*>(FindPaneByID(kInfoViewID));
    // Runs once: when rows exist, a second call leaves them as they are.
    if (!mInfoView || mRowViews.GetCount() > 0)
        return;
    mRowWidth = WidthOf(mInfoView);
    mSeparatorHeight = 3;
    mTextWidth = SInt16(mRowWidth - mTitleWidth);
    mTextHeight = mLineHeight;
    mNextTop = 0;
    for (int group = 0; group < kGroupCount; ++group) {
        LView* separator = nullptr;
        if (group > 0) {
            separator = MakeSeparator(mNextTop);
            mNextTop += mSeparatorHeight + 4;
        }
        // With a line height of 14 the first three rows start at 0, 18 and 36, the separator at 54
        // and the next group at 61. These places are provisional, as AdjustSubViews stacks
        // everything again with its margins.
        for (long i = 0; i < sInfoTags[group].count; ++i) {
            MakeRow(sInfoTags[group].tags[i], mNextTop, separator);
            mNextTop += mTextHeight + 4;
        }
    }
    MakeRow(kLastRowID, mNextTop, nullptr);
    const SInt32 height = AdjustSubViews();
    mInfoView->ResizeImageTo(mRowWidth, height, false);
    mInfoView->ResizeFrameTo(mRowWidth, SInt16(height), false);
    Rect port{};
    GetWindowPortBounds(GetMacWindow(), &port);
    // The window is kept 2 pixels higher than the rows; SetInformation, ShowSelf and
    // CalcStandardBounds use the same 2.
    ResizeWindowTo(SInt16(port.right - port.left), SInt16(height + 2));
}

// From here until FinishDisplay, FlushInfo does nothing, so queued rows wait even when the last
// drawing guard has ended.
void CInfoWindow::StartDisplay() { mDisplayFinished = 0; }

void CInfoWindow::FinishDisplay()
{
    mDisplayFinished = 1;
    FlushInfo();
}

bool CInfoWindow::GetInformation(EInfoTag inTag, unsigned char* outTitle, unsigned char* outText, long* outHide,
                                 long* outDim, long* outTextFlags)
{
    // The first provider that answers wins and later ones are not asked. The list counts from 1.
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mProviders.GetCount()); ++i)
        if (mProviders[i]->GetInfo(inTag, outTitle, outText, outHide, outDim, outTextFlags))
            return true;
    return false;
}

void CInfoWindow::UpdateInfo(EInfoTag inTag)
{
    // A provider may refresh other rows while it answers (a tag without a row too), so every
    // tag is asked; only rows that exist are shown.
    auto one = [this](EInfoTag tag) {
        // Zeroed first, so whatever a provider leaves unset shows as an empty text.
        SInfoCache row{};
        row.tag = tag;
        long hide = 0, dim = 0, flags = 0;
        if (!GetInformation(tag, row.title, row.text, &hide, &dim, &flags))
            return;
        row.hide = SInt32(hide);
        row.dim = SInt32(dim);
        row.textFlags = SInt32(flags);
        if (!mInfoView || !mInfoView->FindPaneByID(PaneIDT(tag)))
            return;
        // While a guard is alive the whole answer is stored, so showing it later needs no second
        // question to the provider.
        if (mDrawDisable.Get() > 0)
            Enqueue(row);
        else
            SetInformation(tag, row.title, row.text, hide, dim, flags);
    };
    if (inTag == kInfoAllTags) {
        for (const SInfoGroup& group : sInfoTags)
            for (long i = 0; i < group.count; ++i)
                one(group.tags[i]);
    } else {
        one(inTag);
    }
}

void CInfoWindow::SetInformation(EInfoTag inTag, const unsigned char* inTitle, const unsigned char* inText,
                                 long inHide, long inDim, long inTextFlags)
{
    auto* row = mInfoView ? dynamic_cast<LView*>(mInfoView->FindPaneByID(PaneIDT(inTag))) : nullptr;
    if (!row || inTag == kLastRowID)
        return;
    LStaticText* title = TextOf(row, kTitleID);
    LStaticText* text = TextOf(row, kTextID);
    if (!title || !text)
        return;
    auto* separator = reinterpret_cast<LView*>(text->GetUserCon());

    // Works on a copy, since the text may be shortened below and the caller's string is constant.
    Str255 value{};
    CopyPString(value, inText);
    if (inTextFlags & kInfoTruncate) {
        StTextState textState;
        UTextTraits::SetPortTextTraits(mTextTraits);
        // A text pane 200 wide cuts the value at 190 and ends it with an ellipsis. The port needs
        // the row's font first, as the width is measured there.
        TruncString(SInt16(WidthOf(text) - 10), value, truncEnd);
    }
    // The view is hidden while its rows change, so no half-moved state is drawn. The early returns
    // stand above this line; one placed below it would leave the view hidden.
    mInfoView->Hide();
    Str255 name{};
    CopyPString(name, inTitle);
    title->SetDescriptor(name);
    text->SetDescriptor(value);
    // Comes after the texts are set, because it measures what the two panes hold.
    FitRow(row);
    if (inDim & kInfoDim) {
        title->Disable();
        text->Disable();
    } else {
        title->Enable();
        text->Enable();
    }
    // The count changes only when the row's own state changes. With 2 rows visible, hiding one
    // gives 1; hiding the same row again finds its constant at 0 and still gives 1.
    SInt32 shown = separator ? SInt32(separator->GetUserCon()) : 0;
    if (inHide & kInfoHide) {
        if (row->GetUserCon() != 0 && separator)
            --shown;
        row->SetUserCon(0);
        row->Hide();
    } else {
        if (row->GetUserCon() == 0 && separator)
            ++shown;
        row->SetUserCon(1);
        row->Show();
    }
    if (separator) {
        if (shown < 0)
            shown = 0;
        // Stored before AdjustSubViews runs, which reads this count to decide whether the
        // separator takes up space.
        separator->SetUserCon(shown);
        if (shown > 0)
            separator->Show();
        else
            separator->Hide();
    }
    const SInt32 height = AdjustSubViews();
    SDimension32 image{};
    mInfoView->GetImageSize(image);
    mInfoView->ResizeImageTo(image.width, height, true);
    mInfoView->ResizeFrameTo(WidthOf(mInfoView), SInt16(height), false);
    mInfoView->Show();
    // Once placed, the window follows its rows, so no blank space is left below them.
    if (mPlaced) {
        Rect port{};
        GetWindowPortBounds(GetMacWindow(), &port);
        if (port.bottom - port.top != height + 2)
            ResizeWindowTo(SInt16(port.right - port.left), SInt16(height + 2));
    }
}

void CInfoWindow::FitRow(LView* inRow)
{
    LStaticText* title = TextOf(inRow, kTitleID);
    LStaticText* text = TextOf(inRow, kTextID);
    if (!title || !text)
        return;
    // With a line height of 14, a title of two lines over a value of one line gives 28 and 14. The
    // value then gets a return in front and the same height of 28.
    const SInt16 titleHeight = SInt16(mLineHeight * LineCount(title));
    SInt16 textHeight = SInt16(mLineHeight * LineCount(text));
    title->ResizeFrameTo(WidthOf(title), titleHeight, false);
    if (titleHeight > textHeight) {
        textHeight = titleHeight;
        Str255 value{};
        text->GetDescriptor(value);
        // The value starts on the title's last line; a full value has no room for the return.
        if (value[0] > 0 && value[1] != '\r') {
            // A value that already starts with a return is left alone, so fitting a row twice does
            // not push it down again. At 255 characters the last one is dropped to make room, and
            // the length stays 255.
            const size_t kept = value[0] < 255 ? value[0] : 254;
            std::memmove(value + 2, value + 1, kept);
            value[1] = '\r';
            value[0] = UInt8(kept + 1);
            text->SetDescriptor(value);
        }
    }
    text->ResizeFrameTo(WidthOf(text), textHeight, false);
    inRow->ResizeFrameTo(WidthOf(inRow), SInt16((titleHeight > textHeight ? titleHeight : textHeight) + 4), false);
}

SInt32 CInfoWindow::AdjustSubViews()
{
    if (!mInfoView)
        return 0;
    SPoint32 image{};
    mInfoView->GetImageLocation(image);
    // Places are counted from the image's own location, so a scrolled view stacks correctly. The
    // 12 in the total is this margin of 6 above the entries and another 6 below: rows of 18 and 18
    // with a separator of 7 give 55.
    SInt32 top = image.v + 6;
    SInt32 total = 12;
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mRowViews.GetCount()); ++i) {
        LPane* entry = mRowViews[i];
        SPoint32 at{};
        entry->GetFrameLocation(at);
        // Hidden entries are moved too but take no height, so the next visible entry lands on the
        // same place.
        entry->MoveBy(0, top - at.v, false);
        if (entry->GetUserCon() != 0) {
            const SInt16 height = HeightOf(entry);
            top += height;
            total += height;
        }
    }
    return total;
}

void CInfoWindow::Enqueue(const SInfoCache& inRow)
{
    // A row asked again before the queue is shown keeps its place and takes the newer answer.
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mQueue.GetCount()); ++i)
        if (mQueue[i].tag == inRow.tag) {
            mQueue[i] = inRow;
            return;
        }
    mQueue.AddItem(inRow);
}

long CInfoWindow::EnableDraw()
{
    // The count does not fall below zero. The answer is the number of guards still holding, and 0
    // tells the caller that the queue may be shown.
    if (mDrawDisable.Get() > 0)
        mDrawDisable.Release();
    return mDrawDisable.Get();
}

void CInfoWindow::FlushInfo()
{
    if (!mDisplayFinished || mQueue.GetCount() == 0)
        return;
    // Rows shown here may ask for more rows; those go to a fresh queue.
    TArray<SInfoCache> queued;
    for (ArrayIndexT i = 1; i <= ArrayIndexT(mQueue.GetCount()); ++i)
        queued.AddItem(mQueue[i]);
    mQueue.RemoveAllItems();
    for (ArrayIndexT i = 1; i <= ArrayIndexT(queued.GetCount()); ++i) {
        const SInfoCache& row = queued[i];
        SetInformation(row.tag, row.title, row.text, row.hide, row.dim, row.textFlags);
    }
    if (mInfoView) {
        // Refresh only marks the area as needing a redraw; UpdatePort draws it at once.
        mInfoView->Refresh();
        UpdatePort();
    }
}

void CInfoWindow::SetAlwaysOnTop(unsigned char inOn)
{
    mAlwaysOnTop = inOn ? 1 : 0;
    WindowRef window = GetMacWindow();
    if (inOn) {
        // The toolkit goes by the attribute and the Window Manager by the window class, so both
        // are changed together, here and in the branch below.
        ClearAttribute(windAttr_Regular);
        SetAttribute(windAttr_Floating);
        HIWindowChangeClass(window, kFloatingWindowClass);
        // A floating window is activated on its own, without taking the active state from the
        // document windows.
        SetWindowActivationScope(window, kActivationIndependent);
        if (WindowGroupRef group = CLVWindow::GetFloatingWindowGroup())
            SetWindowGroup(window, group);
        Activate();
    } else {
        ClearAttribute(windAttr_Floating);
        SetAttribute(windAttr_Regular);
        HIWindowChangeClass(window, kDocumentWindowClass);
        SetWindowActivationScope(window, kActivationAll);
        if (WindowGroupRef group = CLVWindow::GetMainWindowGroup())
            SetWindowGroup(window, group);
        Select();
        Activate();
    }
    // The owner takes the opposite role: it stays active beside a floating window and gives way
    // when this one becomes an ordinary, selected window.
    if (auto* owner = dynamic_cast<LWindow*>(GetSuperCommander())) {
        if (inOn)
            owner->Activate();
        else
            owner->Deactivate();
    }
}

void CInfoWindow::Click(SMouseDownEvent& inMouseDown)
{
    if (!(inMouseDown.macEvent.modifiers & controlKey)) {
        CLVWindow::Click(inMouseDown);
        return;
    }
    // The menu is loaded from the resource file this guard makes current; the former file comes
    // back when the method ends.
    StCurResAndSetLVResFile driverResources;
    MenuRef menu = GetMenu(kContextMenuID);
    if (!menu)
        return;
    // PopUpMenuSelect needs the menu in the menu list. Inserted as hierarchical it does not appear
    // in the menu bar, and DeleteMenu takes it out again before it is disposed of.
    InsertMenu(menu, kInsertHierarchicalMenu);
    CheckMenuItem(menu, 1, mAlwaysOnTop != 0);
    const Point where = inMouseDown.macEvent.where;
    const SInt32 choice = PopUpMenuSelect(menu, SInt16(where.v + 1), where.h, 0);
    DeleteMenu(kContextMenuID);
    DisposeMenu(menu);
    // The high word is the menu and the low word the item, so item 1 comes back as 20000 << 16
    // plus 1. Closing the menu without a choice gives 0 and changes nothing.
    if ((choice >> 16) == kContextMenuID && (choice & 0xFFFF) == 1)
        SetAlwaysOnTop(mAlwaysOnTop ? 0 : 1);
}

void CInfoWindow::DrawSelf() { CLVWindow::DrawSelf(); }

void CInfoWindow::ShowSelf()
{
    if (!mPlaced && mInfoView) {
        // Set once, at the first showing after the rows' view is known. From then on
        // SetInformation also resizes the window.
        mPlaced = 1;
        SDimension32 image{};
        mInfoView->GetImageSize(image);
        Rect port{};
        GetWindowPortBounds(GetMacWindow(), &port);
        ResizeWindowTo(SInt16(port.right - port.left), SInt16(image.height + 2));
        Rect bounds{};
        GetGlobalBounds(bounds);
        GDHandle device = GetMainDevice();
        // Only a window still at the starting mark is centred; one with a place of its own keeps
        // it. On a screen 1024 wide starting at 0, a window of 300 gets its left edge at 362.
        if (bounds.left == kNeverPlaced && bounds.top == kNeverPlaced && device && !EmptyRect(&(*device)->gdRect)) {
            const Rect screen = (*device)->gdRect;
            const SInt16 w = SInt16(bounds.right - bounds.left), h = SInt16(bounds.bottom - bounds.top);
            const SInt16 left = SInt16(screen.left + (screen.right - screen.left - w) / 2);
            const SInt16 top = SInt16(screen.top + (screen.bottom - screen.top - h) / 2);
            Rect centred{top, left, SInt16(top + h), SInt16(left + w)};
            DoSetBounds(centred);
        }
    }
    // Comes last, so the window is already at its final size and place when it appears.
    CLVWindow::ShowSelf();
}

void CInfoWindow::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean)
{
    // The caller's refresh flag is ignored and a redraw is asked for every time.
    CLVWindow::ResizeFrameBy(inWidthDelta, inHeightDelta, true);
}

Boolean CInfoWindow::CalcStandardBounds(Rect& outStdBounds) const
{
    CLVWindow::CalcStandardBounds(outStdBounds);
    Rect current{};
    GetGlobalBounds(current);
    SDimension32 image{};
    if (mInfoView)
        mInfoView->GetImageSize(image);
    // The window keeps its width and place; its height follows the rows.
    outStdBounds.left = current.left;
    outStdBounds.right = current.right;
    outStdBounds.top = current.top;
    outStdBounds.bottom = SInt16(current.top + image.height + 2);
    // True tells the caller that the window already has its standard size and place.
    return EqualRect(&outStdBounds, &current);
}

void CInfoWindow::AttemptClose()
{
    CIop* iop = CIop::GetIop();
    // The window really closes only once the program's interface has closed. Before that, or
    // without a CIop, it is hidden, so its rows and their contents are kept for the next showing.
    if (iop && iop->GetState() == kProgramUIClosed)
        CLVWindow::AttemptClose();
    else
        Hide();
}

void CInfoWindow::PutInfoStr(const unsigned char* inTitle, const unsigned char* inText)
{
    const SInt16 height = SInt16(mLineHeight + 4);
    // Unlike the tagged rows, this one goes straight into the window with no identifier, so
    // UpdateInfo cannot reach it. It is placed at mNextTop, and the window grows by the same
    // height that mNextTop moves on.
    SPaneInfo title{0, mTitleWidth, mLineHeight, true, true, {}, 0, mNextTop + 2, 0, this};
    new LStaticText(title, inTitle, mTextTraits);
    Rect port{};
    GetWindowPortBounds(GetMacWindow(), &port);
    SPaneInfo text{0, SInt16(port.right - port.left - mTitleWidth), mLineHeight, true, true, {}, mTitleWidth,
                   mNextTop + 2, 0, this};
    new LStaticText(text, inText, mTextTraits);
    mNextTop += height;
    GrowWindowBy(height);
}

void CInfoWindow::PutSeparator()
{
    Rect port{};
    GetWindowPortBounds(GetMacWindow(), &port);
    SPaneInfo line{0, SInt16(port.right - port.left), mSeparatorHeight, true, true, {}, 0, mNextTop + 2, 0, this};
    new LSeparatorLine(line);
    mNextTop += mSeparatorHeight + 4;
    GrowWindowBy(mSeparatorHeight + 4);
}

StDisableDrawInfo::StDisableDrawInfo(CInfoWindow* inWindow) : mWindow(inWindow)
{
    // A null window makes the guard do nothing, here and at its end.
    if (mWindow)
        mWindow->DisableDraw();
}

// Guards can be nested: the one that brings the count to 0 shows the queue. If StartDisplay is
// still in force, the rows go on waiting for FinishDisplay.
StDisableDrawInfo::~StDisableDrawInfo()
{
    // The window may have gone while the guard lived.
    if (mWindow && CInfoWindow::GetInfoWindow() == mWindow && mWindow->EnableDraw() == 0)
        mWindow->FlushInfo();
}
