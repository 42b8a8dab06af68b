// A view that draws itself and everything inside it into an offscreen world first and then
// copies the result into the window in one transfer, so a redraw never shows half-drawn
// layers. Without memory for the world it draws straight into the window.
#pragma once

#include "platform/powerplant/LView.h"

class LGWorld;

class LOffscreenView : public LView {
public:
    static constexpr ClassIDT class_ID = 'ofvw';

    LOffscreenView(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo);
    // The view's data only.
    explicit LOffscreenView(LStream* inStream);

    void Draw(RgnHandle inSuperDrawRgn) override;
    // The offscreen world's port while drawing into it, so the sub-panes draw there too.
    CGrafPtr GetMacPort() const override;
    Boolean IsDrawingOffscreen() const { return m_world != nullptr; }

private:
    LGWorld* m_world = nullptr;
};
