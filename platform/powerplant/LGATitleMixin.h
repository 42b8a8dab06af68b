// The title part of a control that draws itself: the text, its text traits and whether the
// title is drawn highlighted (white) while the control is pushed.
#pragma once

#include "platform/powerplant/PPTypes.h"
#include "platform/quickdraw/QuickDraw.h"

class LGATitleMixin {
public:
    LGATitleMixin();
    virtual ~LGATitleMixin();

    StringPtr GetTitle(Str255 outTitle) const;
    virtual void SetTitle(ConstStringPtr inTitle);
    Boolean HasTitle() const { return mTitle[0] != 0; }
    ResIDT GetTitleTextTraitsID() const { return mTextTraitsID; }
    void SetTitleTextTraitsID(ResIDT inTextTraitsID) { mTextTraitsID = inTextTraitsID; }
    Boolean GetHiliteTitle() const { return mHiliteTitle; }
    void SetHiliteTitle(Boolean inHilite) { mHiliteTitle = inHilite; }

    // Where the title goes, in the control's local coordinates.
    virtual void CalcTitleRect(Rect& outRect) = 0;
    // The title in its text traits in the rectangle (justification from the traits unless given:
    // -2 left, 1 centre, -1 right), greyed when dimmed, white when hilited.
    void DrawTitleText(const Rect& inRect, Boolean inDimmed, Boolean inHilited, SInt16 inJust = 0) const;

protected:
    Str255 mTitle{};
    ResIDT mTextTraitsID = 0;
    Boolean mHiliteTitle = false;
};
