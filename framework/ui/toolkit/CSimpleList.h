// A one-column list of text lines, each with a 32-bit value of the caller's beside it. It takes
// the keyboard target when clicked, moves its selection with the arrow keys and scrolls with
// Home, End, Page Up and Page Down, and tells its listeners when the selection changes and when
// it becomes the target.
#pragma once

#include "framework/ui/toolkit/TRefreshOnLook.h"
#include "platform/powerplant/LBroadcaster.h"
#include "platform/powerplant/LCommander.h"
#include "platform/powerplant/LTableView.h"

// One line: its text (length-prefixed, up to 255 characters) and the caller's value.
struct STableItem {
    unsigned char text[256];
    SInt32 data;
};
static_assert(sizeof(STableItem) == 260);

class CSimpleList : public TRefreshOnLook<LTableView>, public LCommander, public LBroadcaster {
public:
    static constexpr ClassIDT class_ID = 'kLst';
    // Broadcast with the list as parameter.
    static constexpr MessageT msg_SelectionChanged = 12000;
    static constexpr MessageT msg_BecameTarget = 12001;

    // After the table's data: the row height and the lines' text traits (16-bit each).
    explicit CSimpleList(LStream* inStream);

    // A line after inAfterRow (0: at the top).
    virtual void InsertCell(TableIndexT inAfterRow, const unsigned char* inText, SInt32 inData, Boolean inRefresh);
    void GetItem(const STableCell& inCell, STableItem& outItem) const;
    // Into a 256-byte buffer.
    void GetItemStr(const STableCell& inCell, unsigned char* outText) const;
    void GetItemData(const STableCell& inCell, SInt32* outData) const;
    void SetItem(const STableCell& inCell, const STableItem& inItem);
    // The column as wide as the widest line plus 8 pixels, and no narrower than the frame.
    void AdjustCellSize();

    // Never narrower than the frame; the scroll unit stays.
    void SetColWidth(UInt16 inWidth, TableIndexT inFromCol, TableIndexT inToCol) override;
    // Tab reaches the list only while it is visible.
    Boolean ObeyCommand(CommandT inCommand, void* ioParam = nullptr) override;
    void Click(SMouseDownEvent& inMouseDown) override;
    void SelectionChanged() override;

    SInt16 GetTextTraitsID() const { return mTextTraitsID; }

protected:
    void ClickSelf(const SMouseDownEvent& inMouseDown) override;
    void DrawCell(const STableCell& inCell, const Rect& inLocalRect) override;
    void BeTarget() override;

private:
    SInt16 mTextTraitsID = 0;
};
