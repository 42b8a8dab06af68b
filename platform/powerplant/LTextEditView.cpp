/*
 * Wraps one TextEdit record in a scrollable view that also takes keys, commands and idle time.
 * Typing, the editing commands and the text setters change the record and then run TextChanged,
 * which fits the image, sets TextEdit's rectangles again and scrolls the caret into the frame. The
 * record holds its own rectangles in local coordinates, so scrolling and resizing have to set them
 * again as well. InitTextEditView makes the record and the destructor disposes of it.
 */
#include "platform/powerplant/LTextEditView.h"

#include "platform/core/MacMemory.h"
#include "platform/powerplant/LStream.h"
#include "platform/powerplant/PP_KeyCodes.h"
#include "platform/powerplant/UDrawingState.h"
#include "platform/powerplant/UException.h"
#include "platform/powerplant/UTextTraits.h"
#include "platform/resources/MacResources.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr SInt16 kTextMargin = 2;  // between the frame and the text

}  // namespace

LTextEditView::LTextEditView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, UInt16 inTextAttributes,
                             ResIDT inTextTraitsID, LCommander* inSuper)
    : LView(inPaneInfo, inViewInfo), LCommander(inSuper), m_textAttributes(inTextAttributes)
{
    InitTextEditView(inTextTraitsID);
}

LTextEditView::LTextEditView(LStream* inStream) : LView(inStream), LCommander(LCommander::GetDefaultCommander())
{
    ResIDT traitsID = 0, textID = 0;
    *inStream >> m_textAttributes >> traitsID >> textID;
    InitTextEditView(traitsID);
    if (textID != 0) {
        if (Handle text = GetResource('TEXT', textID)) {
            // Setting the text can move memory, so the handle is locked while a bare pointer into
            // it is in use.
            HLock(text);
            // TextEdit counts characters in 16 bits, so a longer resource is cut at 32767 bytes.
            SetTextPtr(*text, SInt32(std::min<Size>(GetHandleSize(text), 32767)));
            HUnlock(text);
            ReleaseResource(text);
        }
    }
}

LTextEditView::~LTextEditView()
{
    if (m_textEditH)
        TEDispose(m_textEditH);
}

void LTextEditView::InitTextEditView(ResIDT inTextTraitsID)
{
    StColorPortState keep(GetMacPort());
    // TENew ties the record to the current port, so the view's port has to be current before the
    // call.
    FocusDraw();
    // A placeholder; AlignTextEditRects gives the record its real rectangles once the traits are
    // in.
    Rect r{0, 0, 1, 1};
    m_textEditH = TENew(&r, &r);
    ThrowIfNil_(m_textEditH);
    SetTextTraitsID(inTextTraitsID);
    AlignTextEditRects();
    AdjustImageToText();
    // FocusDraw made this view the focus, which no longer holds once the port's kept state comes
    // back.
    OutOfFocus(nullptr);
}

void LTextEditView::SetTextTraitsID(ResIDT inTextTraitsID)
{
    m_textTraitsID = inTextTraitsID;
    TextTraitsRecord traits{};
    if (!UTextTraits::LoadTextTraits(inTextTraitsID, traits))
        UTextTraits::LoadSystemTraits(traits);
    (**m_textEditH).txFont = UTextTraits::FontNumberOf(traits);
    (**m_textEditH).txSize = traits.size;
    (**m_textEditH).txFace = StyleField(traits.style);
    if (traits.justification == teCenter || traits.justification == teFlushRight)
        TESetAlignment(traits.justification, m_textEditH);
    // The font fields were written straight into the record, so the line breaks have to be worked
    // out again before the height is measured.
    TECalText(m_textEditH);
    AdjustImageToText();
    Refresh();
}

// Lines break at the destination rectangle and show through the view rectangle. Scrolling moves
// the view rectangle, while the destination rectangle's top left stays at the margin.
void LTextEditView::AlignTextEditRects()
{
    SDimension16 frame;
    GetFrameSize(frame);
    SPoint32 pos;
    GetScrollPosition(pos);
    SDimension32 image;
    GetImageSize(image);
    TERec& te = **m_textEditH;
    // With word wrap the lines follow the frame: 200 wide gives text from 2 to 198. Without it the
    // image's width counts when that is larger.
    const SInt16 width = (m_textAttributes & textAttr_WordWrap) ? frame.width : SInt16(std::max<SInt32>(image.width, frame.width));
    te.destRect = Rect{kTextMargin, kTextMargin, SInt16(32000), SInt16(width - kTextMargin)};
    // Local coordinates are image coordinates, so the visible part starts at the scroll position:
    // scrolled down 100 with a frame 150 high, it runs from 100 to 250.
    te.viewRect = Rect{SInt16(pos.v), SInt16(pos.h), SInt16(pos.v + frame.height), SInt16(pos.h + frame.width)};
    TECalText(m_textEditH);
}

void LTextEditView::AdjustImageToText()
{
    if (!m_textEditH)
        return;
    SDimension16 frame;
    GetFrameSize(frame);
    const TERec& te = **m_textEditH;
    // Ten lines of 12 pixels need 120 + 4 = 124; a frame 150 high then still makes the image 150.
    const SInt32 textHeight = TEGetHeight(te.nLines, 1, m_textEditH) + 2 * kTextMargin;
    SDimension32 image;
    GetImageSize(image);
    // Without word wrap the width can grow with the frame but does not shrink again.
    const SInt32 width = (m_textAttributes & textAttr_WordWrap) ? frame.width : std::max<SInt32>(image.width, frame.width);
    const SInt32 height = std::max<SInt32>(textHeight, frame.height);
    if (image.width != width || image.height != height)
        ResizeImageTo(width, height, true);
}

void LTextEditView::ScrollSelectionIntoView()
{
    const TERec& te = **m_textEditH;
    Point caret = TEGetPoint(te.selEnd, m_textEditH);  // the bottom left of the character
    // With a line height of 12 and the caret's bottom at 114, the panel to show runs from 100 to
    // 116, the line with a margin on both sides. Across, it reaches one pixel to either side of
    // the caret.
    const SInt32 bottom = caret.v + kTextMargin;
    const SInt32 top = caret.v - te.lineHeight - kTextMargin;
    if (ScrollToPanel(std::max<SInt32>(caret.h - 1, 0), std::max<SInt32>(top, 0), caret.h + 1, bottom, true))
        AlignTextEditRects();
}

void LTextEditView::TextChanged()
{
    // The image comes first because AlignTextEditRects reads its width when the text does not
    // wrap. Scrolling comes after both, since it asks TextEdit for the caret's place in the newly
    // broken lines.
    AdjustImageToText();
    AlignTextEditRects();
    // The caret is kept in the frame, as typing needs.
    ScrollSelectionIntoView();
    Refresh();
}

Handle LTextEditView::GetTextHandle() const
{
    Handle copy = reinterpret_cast<Handle>(TEGetText(m_textEditH));
    const Size size = (**m_textEditH).teLength;
    // TEGetText gives out the record's own handle, so the characters go into a new one that the
    // caller can dispose of. It is null when there is no memory for it.
    Handle out = NewHandle(size);
    if (out && size > 0)
        std::memcpy(*out, *copy, size_t(size));
    return out;
}

void LTextEditView::GetText(std::string& outText) const
{
    CharsHandle text = TEGetText(m_textEditH);
    // The text has no terminating zero; its length comes from the record.
    outText.assign(*text, size_t((**m_textEditH).teLength));
}

void LTextEditView::SetTextPtr(const void* inTextP, SInt32 inTextLen)
{
    TESetText(inTextP, std::clamp<SInt32>(inTextLen, 0, 32767), m_textEditH);
    const SInt16 end = (**m_textEditH).teLength;
    TESetSelect(end, end, m_textEditH);
    TextChanged();
}

void LTextEditView::Insert(const void* inTextP, SInt32 inTextLen)
{
    // TEInsert puts text in front of the selection without replacing it, so the selection is
    // deleted first. With a bare caret the deletion changes nothing.
    TEDelete(m_textEditH);
    TEInsert(inTextP, std::clamp<SInt32>(inTextLen, 0, 32767), m_textEditH);
    TextChanged();
}

void LTextEditView::SelectAll()
{
    // TextEdit pulls an end beyond the text back to its length, so 32767 reaches the end of a text
    // of whatever length.
    SetSelectionRange(0, 32767);
}

void LTextEditView::SetSelectionRange(SInt16 inStartPos, SInt16 inEndPos)
{
    TESetSelect(inStartPos, inEndPos, m_textEditH);
    Refresh();
}

void LTextEditView::GetSelectionRange(SInt16& outStartPos, SInt16& outEndPos) const
{
    outStartPos = (**m_textEditH).selStart;
    outEndPos = (**m_textEditH).selEnd;
}

Boolean LTextEditView::HandleKeyPress(const EventRecord& inKeyEvent)
{
    const UInt8 ch = UInt8(inKeyEvent.message & charCodeMask);
    const bool command = (inKeyEvent.modifiers & cmdKey) != 0;
    const bool arrow = ch >= char_LeftArrow && ch <= char_DownArrow;
    const bool editing = (m_textAttributes & textAttr_Editable) && IsEnabled();
    const bool selecting = (m_textAttributes & textAttr_Selectable) != 0;
    // Keys the text has no use for go up the chain: Tab to a tab group, Enter and Escape to a
    // dialog, command keys to the menus; typing into text that cannot be edited.
    if (command || ch == char_Tab || ch == char_Enter || ch == char_Escape)
        return LCommander::HandleKeyPress(inKeyEvent);
    // Arrows need selectable text, so text that cannot be edited can still be walked through. The
    // other keys need editing, and of the control characters just Return and Backspace are taken.
    if (arrow ? !selecting : (!editing || (ch < char_Space && ch != char_Return && ch != char_Backspace)))
        return LCommander::HandleKeyPress(inKeyEvent);
    TEKey(CharParameterTE(ch == char_Return ? '\r' : ch), m_textEditH);
    // Arrow keys come here too: they leave the text alone but move the caret, which may have left
    // the frame.
    TextChanged();
    return true;
}

Boolean LTextEditView::ObeyCommand(CommandT inCommand, void* ioParam)
{
    const bool editing = (m_textAttributes & textAttr_Editable) && IsEnabled();
    switch (inCommand) {
    case cmd_Cut:
        // A command the text may not carry out still counts as handled, so it does not go on to
        // the super commander.
        if (!editing)
            return true;
        TECut(m_textEditH);
        TextChanged();
        return true;
    case cmd_Copy:
        TECopy(m_textEditH);
        return true;
    case cmd_Paste:
        if (!editing)
            return true;
        TEPaste(m_textEditH);
        TextChanged();
        return true;
    case cmd_Clear:
        if (!editing)
            return true;
        TEDelete(m_textEditH);
        TextChanged();
        return true;
    case cmd_SelectAll:
        SelectAll();
        return true;
    case msg_TabSelect:
        // Answers whether the text could take the keyboard now, without making it the target.
        return IsVisible() && IsEnabled() && (m_textAttributes & (textAttr_Editable | textAttr_Selectable));
    default:
        return LCommander::ObeyCommand(inCommand, ioParam);
    }
}

void LTextEditView::FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark,
                                      UInt16& outMark, Str255 outName)
{
    const TERec& te = **m_textEditH;
    const bool editing = (m_textAttributes & textAttr_Editable) && IsEnabled();
    const bool selection = te.selStart != te.selEnd;
    outUsesMark = false;
    switch (inCommand) {
    case cmd_Cut:
    case cmd_Clear:
        // The same editing test as in ObeyCommand, so that the menu offers what the command would
        // do; a bare caret leaves nothing to cut or clear.
        outEnabled = editing && selection;
        return;
    case cmd_Copy:
        outEnabled = selection;
        return;
    case cmd_Paste:
        outEnabled = editing && TEGetScrapLength() > 0;
        return;
    case cmd_SelectAll:
        outEnabled = te.teLength > 0;
        return;
    default:
        LCommander::FindCommandStatus(inCommand, outEnabled, outUsesMark, outMark, outName);
    }
}

void LTextEditView::SpendTime(const EventRecord&)
{
    // TEIdle draws the blinking caret in the current port, so the view's origin and clip must be
    // set; with nothing revealed there is nothing to blink.
    if (!IsVisible() || !FocusDraw())
        return;
    TEIdle(m_textEditH);
}

void LTextEditView::DrawSelf()
{
    Rect frame;
    CalcLocalFrameRect(frame);
    SPoint32 pos;
    GetScrollPosition(pos);
    SDimension16 size;
    GetFrameSize(size);
    Rect view{SInt16(pos.v), SInt16(pos.h), SInt16(pos.v + size.height), SInt16(pos.h + size.width)};
    // TEUpdate draws over what is there, so the visible part is cleared first or old characters
    // would show through.
    EraseRect(&view);
    TEUpdate(&view, m_textEditH);
}

void LTextEditView::ClickSelf(const SMouseDownEvent& inMouseDown)
{
    if (!(m_textAttributes & textAttr_Selectable))
        return;
    if (!IsTarget())
        SwitchTarget(this);
    // Focus is set after the switch, which may have left the port set up for something else;
    // TEClick reads the point in this view's local coordinates.
    if (!FocusDraw())
        return;
    TEClick(inMouseDown.whereLocal, (inMouseDown.macEvent.modifiers & shiftKey) != 0, m_textEditH);
    Refresh();
}

void LTextEditView::BeTarget()
{
    // TEActivate draws, which needs the focus. With nothing revealed the flag alone is set, so the
    // record is active by the time the view shows.
    if (FocusDraw())
        TEActivate(m_textEditH);
    else
        (**m_textEditH).active = 1;
    // The caret blinks through SpendTime, which runs while idling is on.
    StartIdling();
    Refresh();
}

void LTextEditView::DontBeTarget()
{
    if (FocusDraw())
        TEDeactivate(m_textEditH);
    else
        (**m_textEditH).active = 0;
    StopIdling();
    Refresh();
}

void LTextEditView::ActivateSelf()
{
    // Several text views may share a window, so the caret comes back just in the one that is the
    // target.
    if (IsTarget() && FocusDraw())
        TEActivate(m_textEditH);
}

void LTextEditView::DeactivateSelf()
{
    if (FocusDraw())
        TEDeactivate(m_textEditH);
}

void LTextEditView::ScrollImageBy(SInt32 inLeftDelta, SInt32 inTopDelta, Boolean inRefresh)
{
    // The base goes first: AlignTextEditRects reads the scroll position that it changes.
    LView::ScrollImageBy(inLeftDelta, inTopDelta, inRefresh);
    if (m_textEditH)
        AlignTextEditRects();
}

void LTextEditView::ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh)
{
    LView::ResizeFrameBy(inWidthDelta, inHeightDelta, inRefresh);
    if (m_textEditH) {
        // The other way round from TextChanged: the new frame width breaks the lines anew, and the
        // image's height follows from their number.
        AlignTextEditRects();
        AdjustImageToText();
    }
}

void LTextEditView::MoveBy(SInt32 inHorizDelta, SInt32 inVertDelta, Boolean inRefresh)
{
    LView::MoveBy(inHorizDelta, inVertDelta, inRefresh);
    if (m_textEditH)
        AlignTextEditRects();
}
