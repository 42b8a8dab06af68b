/*
 * Lays text out line by line from the top of a rectangle. Each pass finds where a line ends,
 * measures its visible part, places the pen for the justification and draws, then moves down by
 * the font's line height. It stops when the text is used up or the next line would start at or
 * below the bottom.
 */
#include "platform/powerplant/UTextDrawing.h"

#include "platform/ui/TextEdit.h"

namespace {

// The width of a line without the spaces and return that end it.
SInt16 VisibleWidth(const char* inText, SInt32 inLength)
{
    while (inLength > 0 && (inText[inLength - 1] == ' ' || inText[inLength - 1] == '\r'))
        --inLength;
    return inLength > 0 ? TextWidth(inText, 0, SInt16(inLength)) : 0;
}

}  // namespace

void UTextDrawing::DrawWithJustification(Ptr inText, SInt32 inLength, const Rect& inRect, SInt16 inJustification,
                                         Boolean inWrap)
{
    if (!inText || inLength <= 0 || inRect.right <= inRect.left)
        return;
    FontInfo info;
    GetFontInfo(&info);
    const SInt32 lineHeight = info.ascent + info.descent + info.leading;
    const SInt32 width = inRect.right - inRect.left;
    SInt32 top = inRect.top;
    SInt32 start = 0;
    while (start < inLength && top < inRect.bottom) {
        SInt32 end = start;
        if (inWrap) {
            // StyledLineBreak takes the width as 16.16 fixed point: 100 pixels become 0x00640000.
            Fixed room = Fixed(width) << 16;
            SInt32 offset = 1;  // the first word of a line may be broken within
            StyledLineBreak(inText, inLength, start, inLength, 0, &room, &offset);
            // At least one character is taken in each pass, or the loop would not end when nothing
            // fits.
            end = offset > start ? offset : start + 1;
        } else {
            while (end < inLength && inText[end] != '\r')
                ++end;
            // The return belongs to the line it ends, so the next line starts after it.
            if (end < inLength)
                ++end;
        }
        const SInt32 length = end - start;
        const SInt16 lineWidth = VisibleWidth(inText + start, length);
        SInt32 left = inRect.left;
        // A 40-pixel line in a 100-pixel rectangle starts 30 pixels in when centred and 60 when
        // flush right.
        if (inJustification == teCenter)
            left += (width - lineWidth) / 2;
        else if (inJustification == teFlushRight)
            left += width - lineWidth;
        MoveTo(SInt16(left), SInt16(top + info.ascent));
        SInt32 drawn = length;
        while (drawn > 0 && inText[start + drawn - 1] == '\r')
            --drawn;
        if (drawn > 0)
            DrawText(inText, SInt16(start), SInt16(drawn));
        top += lineHeight;
        start = end;
    }
}
