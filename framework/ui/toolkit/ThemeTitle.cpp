/*
 * Measures and draws one line of text in the current port, using whatever font the caller has
 * already set there.
 */
#include "framework/ui/toolkit/ThemeTitle.h"

#include "platform/powerplant/UDrawingState.h"
#include "platform/ui/TextEdit.h"

Point MeasureTitle(ConstStr255Param inTitle)
{
    FontInfo info{};
    GetFontInfo(&info);
    return Point{SInt16(info.ascent + info.descent), StringWidth(inTitle)};
}

void DrawTitleInBox(ConstStr255Param inTitle, const Rect& inBox, SInt16 inJustification)
{
    if (!inTitle || inTitle[0] == 0 || inBox.right <= inBox.left || inBox.bottom <= inBox.top)
        return;
    StClipRgnState clip;
    clip.ClipToIntersection(inBox);
    FontInfo info{};
    GetFontInfo(&info);
    const SInt16 width = StringWidth(inTitle);
    SInt16 h = inBox.left;
    // A box from 10 to 110 and a width of 60 give 10 + (100 - 60) / 2 = 30; a wider title
    // overhangs both sides and is clipped.
    if (inJustification == teCenter)
        h = SInt16(inBox.left + (inBox.right - inBox.left - width) / 2);
    else if (inJustification == teFlushRight)
        h = SInt16(inBox.right - width);
    TextMode(srcOr);
    MoveTo(h, SInt16(inBox.top + info.ascent));
    DrawString(inTitle);
}
