// The frame of the preview area: a sunken border, and grey paint wherever the image views and
// rulers inside it ('Imge') leave the area uncovered.
#pragma once

#include "platform/powerplant/LView.h"

class CPreviewFrame : public LView {
public:
    static constexpr ClassIDT class_ID = 'PFrV';

    // The view's stream (no data of its own).
    explicit CPreviewFrame(LStream* inStream);

    void ApplyForeAndBackColors() const override;
    void GetForeAndBackColors(RGBColor* outForeColor, RGBColor* outBackColor) const override;

protected:
    void DrawSelf() override;
    void ActivateSelf() override;
    void DeactivateSelf() override;
    void EnableSelf() override;
    void DisableSelf() override;
};
