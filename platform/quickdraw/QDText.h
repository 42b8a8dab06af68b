// Text in the current port through FreeType. Font numbers and names of the Mac map onto the
// DejaVu faces: the system and application fonts, Lucida Grande, Geneva and Helvetica onto
// DejaVu Sans; New York, Times and Palatino onto DejaVu Serif; Monaco and Courier onto DejaVu
// Sans Mono. Bold and italic take the bold and oblique faces, condense the condensed face.
// Text is MacRoman; sizes are in pixels (72 per inch); size 0 is 12.
#pragma once

#include "platform/quickdraw/QDTypes.h"

void TextFont(SInt16 font);
void TextFace(StyleParameter face);
void TextMode(SInt16 mode);
void TextSize(SInt16 size);
void SpaceExtra(Fixed extra);
void CharExtra(Fixed extra);
void GetFontInfo(FontInfo* info);

void DrawChar(SInt16 ch);
void DrawString(ConstStr255Param s);
void DrawText(const void* textBuf, SInt16 firstByte, SInt16 byteCount);
void DrawJustified(const void* textPtr, SInt32 textLength, Fixed slop, SInt16 direction,
                   Point numer, Point denom);
SInt16 CharWidth(SInt16 ch);
SInt16 StringWidth(ConstStr255Param s);
SInt16 TextWidth(const void* textBuf, SInt16 firstByte, SInt16 byteCount);
// Fonts.
void GetFNum(ConstStr255Param name, SInt16* familyID);
void GetFontName(SInt16 familyID, Str255 name);
Boolean RealFont(SInt16 fontNum, SInt16 size);
SInt16 GetSysFont();
SInt16 GetAppFont();
SInt16 GetDefFontSize();

// Truncation: the text is cut to fit width, an ellipsis marks the cut.
using TruncCode = SInt16;
enum : TruncCode { smTruncEnd = 0, smTruncMiddle = 0x4000, truncEnd = 0, truncMiddle = 0x4000 };
enum : SInt16 { notTruncated = 0, truncated = 1, truncErr = -1, smNotTruncated = 0,
                smTruncated = 1, smTruncErr = -1 };
SInt16 TruncString(SInt16 width, Str255 theString, TruncCode truncWhere);
SInt16 TruncText(SInt16 width, Ptr textPtr, SInt16* length, TruncCode truncWhere);

// Line breaking: where the text starting at *textOffset stops fitting in *textWidth pixels.
using StyledLineBreakCode = SInt8;
enum : StyledLineBreakCode { smBreakWord = 0, smBreakChar = 1, smBreakOverflow = 2 };
StyledLineBreakCode StyledLineBreak(Ptr textPtr, SInt32 textLen, SInt32 textStart,
                                    SInt32 textEnd, SInt32 flags, Fixed* textWidth,
                                    SInt32* textOffset);

// Text measurement through the port's bottleneck.
SInt16 StdTxMeas(SInt16 byteCount, const void* textAddr, Point* numer, Point* denom,
                 FontInfo* info);
void StdText(SInt16 count, const void* textAddr, Point numer, Point denom);
