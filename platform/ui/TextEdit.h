// TextEdit, headless: single-style edit records with text, selection, caret, keys and clicks,
// drawn through QuickDraw into the current port, as edit fields use them.
#pragma once

#include "platform/events/MacEvents.h"
#include "platform/quickdraw/QuickDraw.h"

#include <vector>

using CharsHandle = char**;
using StyleField = SInt16;
using CharParameterTE = SInt16;

// One edit record, reached through a handle. The text in hText, its length and lineStarts must
// agree, so change text through the TE calls; after setting destRect, font or crOnly directly,
// call TECalText.
struct TERec {
    Rect destRect;
    Rect viewRect;
    Rect selRect;
    // Height and ascent come from the record's font each time the lines are broken.
    SInt16 lineHeight;
    SInt16 fontAscent;
    Point selPoint;
    // Character offsets with selStart <= selEnd; equal ends mean a caret.
    SInt16 selStart;
    SInt16 selEnd;
    SInt16 active;
    SInt16 just;
    SInt16 teLength;
    Handle hText;
    SInt32 recalBack;
    SInt32 recalLines;
    SInt32 clikStuff;
    // Nonzero breaks lines at returns only, whatever the width.
    SInt16 crOnly;
    SInt16 txFont;
    StyleField txFace;
    SInt16 txMode;
    SInt16 txSize;
    GrafPtr inPort;
    void* highHook;
    void* caretHook;
    void* clickLoop;
    SInt16 nLines;
    // Owned by the record and deleted in TEDispose. Line i runs from entry i up to entry i + 1,
    // and the last entry is the text's length.
    std::vector<SInt16>* lineStarts;  // nLines + 1 entries
    bool caretVisible;
    // When the caret last changed or was reset; TEIdle measures the blink from here.
    UInt32 caretTicks;
    // 0 until the first click.
    UInt32 lastClickTicks;
    SInt16 lastClickOffset;
    SInt16 maxLength;  // 32767 unless set
};
using TEPtr = TERec*;
using TEHandle = TEPtr*;

// Values without a case of their own in the drawing, such as teFlushLeft, align left.
enum : SInt16 { teFlushDefault = 0, teCenter = 1, teFlushRight = -1, teFlushLeft = -2,
                teJustLeft = 0, teJustCenter = 1, teJustRight = -1 };

TEHandle TENew(const Rect* destRect, const Rect* viewRect);
void TEDispose(TEHandle hTE);
void TESetText(const void* text, SInt32 length, TEHandle hTE);
CharsHandle TEGetText(TEHandle hTE);
void TESetSelect(SInt32 selStart, SInt32 selEnd, TEHandle hTE);
void TEKey(CharParameterTE key, TEHandle hTE);
void TEClick(Point pt, Boolean fExtend, TEHandle hTE);
void TEIdle(TEHandle hTE);
void TEActivate(TEHandle hTE);
void TEDeactivate(TEHandle hTE);
void TEInsert(const void* text, SInt32 length, TEHandle hTE);
void TEDelete(TEHandle hTE);
void TECut(TEHandle hTE);
void TECopy(TEHandle hTE);
void TEPaste(TEHandle hTE);
void TEUpdate(const Rect* rUpdate, TEHandle hTE);
void TETextBox(const void* text, SInt32 length, const Rect* box, SInt16 just);
void TECalText(TEHandle hTE);
void TESetAlignment(SInt16 just, TEHandle hTE);
void TEScroll(SInt16 dh, SInt16 dv, TEHandle hTE);
void TEAutoView(Boolean fAuto, TEHandle hTE);
void TESelView(TEHandle hTE);
SInt16 TEGetOffset(Point pt, TEHandle hTE);
Point TEGetPoint(SInt16 offset, TEHandle hTE);
SInt32 TEGetHeight(SInt32 endLine, SInt32 startLine, TEHandle hTE);
Boolean TEIsActive(TEHandle hTE);
void TESetMaxLength(TEHandle hTE, SInt16 maxLength);
void TEInit();
// The private scrap TECut/TECopy fill and TEPaste reads.
Handle TEScrapHandle();
// Length in bytes, 0 before anything has been copied.
SInt32 TEGetScrapLength();
