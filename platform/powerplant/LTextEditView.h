// A view showing editable text through TextEdit: typing and deleting at the selection, arrow
// keys, clicks that place the caret or select (shift extends), the edit commands, a caret that
// blinks while it is the target, and an image as tall as the text so that a scroller can
// scroll it; the selection is kept in the frame as it moves.
#pragma once

#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LPeriodical.h"
#include "platform/powerplant/LView.h"
#include "platform/ui/TextEdit.h"

#include <string>

enum : UInt16 {
    textAttr_MultiStyle = 0x8000,  // accepted; the text has one style
    textAttr_Editable = 0x4000,
    textAttr_Selectable = 0x2000,
    textAttr_WordWrap = 0x1000,
    textAttr_AutoScroll = 0x0800,
};

class LTextEditView : public LView, public LCommander, public LPeriodical {
public:
    static constexpr ClassIDT class_ID = 'txtv';

    LTextEditView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, UInt16 inTextAttributes,
                  ResIDT inTextTraitsID = 0, LCommander* inSuper = nullptr);
    // After the view's data: the text attributes (16-bit), the text traits id and the id of a
    // 'TEXT' resource with the first text (16-bit each; 0 none).
    explicit LTextEditView(LStream* inStream);
    ~LTextEditView() override;

    TEHandle GetMacTEH() const { return m_textEditH; }
    // The text (a copy the caller disposes of).
    Handle GetTextHandle() const;
    void GetText(std::string& outText) const;
    // Replaces the text; the caret goes to the end.
    virtual void SetTextPtr(const void* inTextP, SInt32 inTextLen);
    // Inserted at the selection, replacing it, within the maximum length.
    virtual void Insert(const void* inTextP, SInt32 inTextLen);
    virtual void SelectAll();
    virtual void SetSelectionRange(SInt16 inStartPos, SInt16 inEndPos);
    void GetSelectionRange(SInt16& outStartPos, SInt16& outEndPos) const;
    UInt16 GetAttributes() const { return m_textAttributes; }
    // The text traits (UTextTraits) the text is drawn with.
    virtual void SetTextTraitsID(ResIDT inTextTraitsID);
    ResIDT GetTextTraitsID() const { return m_textTraitsID; }

    // The image becomes as tall as the text (at least the frame) and as wide as the frame.
    virtual void AdjustImageToText();
    // Scrolls the least so the end of the selection shows.
    virtual void ScrollSelectionIntoView();

    Boolean HandleKeyPress(const EventRecord& inKeyEvent) override;
    Boolean ObeyCommand(CommandT inCommand, void* ioParam = nullptr) override;
    void FindCommandStatus(CommandT inCommand, Boolean& outEnabled, Boolean& outUsesMark, UInt16& outMark,
                           Str255 outName) override;
    void SpendTime(const EventRecord& inMacEvent) override;

    void ScrollImageBy(SInt32 inLeftDelta, SInt32 inTopDelta, Boolean inRefresh) override;
    void ResizeFrameBy(SInt16 inWidthDelta, SInt16 inHeightDelta, Boolean inRefresh) override;
    void MoveBy(SInt32 inHorizDelta, SInt32 inVertDelta, Boolean inRefresh) override;

protected:
    void DrawSelf() override;
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    void BeTarget() override;
    void DontBeTarget() override;
    void ActivateSelf() override;
    void DeactivateSelf() override;

private:
    void InitTextEditView(ResIDT inTextTraitsID);
    // TextEdit's rectangles from the frame and the scroll position (local coordinates).
    void AlignTextEditRects();
    void TextChanged();

    TEHandle m_textEditH = nullptr;
    UInt16 m_textAttributes = textAttr_Editable | textAttr_Selectable | textAttr_WordWrap;
    ResIDT m_textTraitsID = 0;
};
