// A view that frames a group of panes in a coloured box: a tab-shaped title band on top with
// the title in white bold type, a white content area, a thin coloured band at the bottom and a
// soft shadow to the lower right. Inactive or disabled, the box has no shadow and fades.
#pragma once

#include "framework/ui/toolkit/TRefreshOnLook.h"
#include "platform/powerplant/LView.h"

class CSimpleView : public TRefreshOnLook<LView> {
public:
    // After the view's data: the colour (red, green, blue, 16-bit each) and the title.
    explicit CSimpleView(LStream* inStream);
    ~CSimpleView() override;

    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    // Does not redraw.
    void SetDescriptor(ConstStringPtr inDescriptor) override;
    void ApplyForeAndBackColors() const override;

    RGBColor GetColor() const { return mColor; }

    // The three parts of the box in local coordinates, made from the frame and the title's
    // width in bold type; the caller disposes of each.
    struct Regions {
        RgnHandle title;
        RgnHandle content;
        RgnHandle bottom;
    };
    Regions MakeRegions() const;
    // The width of the title tab: the title in bold type plus 60.
    SInt16 TabWidth() const;

protected:
    void DrawSelf() override;

private:
    // The frame less the shadow's room at the right and bottom.
    Rect BoxFrame() const;
    void DrawTitle(const Rect& inBox) const;

    Str255 mTitle = {0};
    RGBColor mColor{0, 0, 0};
};
