// The arrow keys of a table: up and down move the selection one row and scroll it into view
// (nothing selected: the first cell), left and right scroll the table by one unit as far as its
// image reaches and leave the selection alone. Every arrow key is taken; other keys go on.
#pragma once

#include "platform/powerplant/LAttachment.h"

class LTableView;

class CTableKeyScrollAttachment : public LAttachment {
public:
    explicit CTableKeyScrollAttachment(LTableView* inTable) : LAttachment(msg_KeyPress, true), mTable(inTable) {}

protected:
    void ExecuteSelf(MessageT inMessage, void* ioParam) override;

private:
    void ScrollAcross(SInt32 inDelta);

    LTableView* mTable;
};
