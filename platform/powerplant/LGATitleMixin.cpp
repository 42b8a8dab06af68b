/*
 * Stores a title as a Pascal string and draws it on one line, centred vertically in a rectangle
 * and clipped to it.
 */
#include "platform/powerplant/LGATitleMixin.h"

#include "platform/powerplant/UGAColorRamp.h"
#include "platform/powerplant/UTextTraits.h"

#include <cstring>

LGATitleMixin::LGATitleMixin() = default;
LGATitleMixin::~LGATitleMixin() = default;

StringPtr LGATitleMixin::GetTitle(Str255 outTitle) const
{
    // The length byte is copied too, so a two-character title takes 3 bytes.
    std::memcpy(outTitle, mTitle, size_t(mTitle[0]) + 1);
    return outTitle;
}

void LGATitleMixin::SetTitle(ConstStringPtr inTitle)
{
    if (!inTitle) {
        mTitle[0] = 0;
        return;
    }
    std::memcpy(mTitle, inTitle, size_t(inTitle[0]) + 1);
}

void LGATitleMixin::DrawTitleText(const Rect& inRect, Boolean inDimmed, Boolean inHilited, SInt16 inJust) const
{
    if (!mTitle[0])
        return;
    SInt16 just = UTextTraits::SetPortTextTraits(mTextTraitsID);
    if (inJust != 0)
        just = inJust;
    // Dimming wins when both flags are set.
    if (inDimmed) {
        RGBColor grey = UGAColorRamp::GetColor(7);
        RGBForeColor(&grey);
    } else if (inHilited) {
        RGBColor white{0xFFFF, 0xFFFF, 0xFFFF};
        RGBForeColor(&white);
    }
    FontInfo fi{};
    GetFontInfo(&fi);
    SInt16 width = StringWidth(mTitle);
    SInt16 h = inRect.left;
    if (just == teCenter || just == teFlushDefault)
        h = SInt16(inRect.left + (inRect.right - inRect.left - width) / 2);
    else if (just == teFlushRight)
        h = SInt16(inRect.right - width);
    // Gives the baseline that leaves equal space above and below: height 20, ascent 9 and descent
    // 3 give 13, so the text spans 4 to 16.
    SInt16 v = SInt16(inRect.top + (inRect.bottom - inRect.top + fi.ascent - fi.descent) / 2);
    RgnHandle saved = NewRgn();
    GetClip(saved);
    RgnHandle box = NewRgn();
    RectRgn(box, &inRect);
    // Intersecting with the caller's clip keeps a long title inside both areas.
    SectRgn(box, saved, box);
    SetClip(box);
    MoveTo(h, v);
    DrawString(mTitle);
    SetClip(saved);
    DisposeRgn(box);
    DisposeRgn(saved);
}
