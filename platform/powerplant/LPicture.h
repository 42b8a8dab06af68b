// A view that shows a 'PICT' resource: layouts put pictures that are not controls (a slider's
// track, a legend) in it. The picture fills the view's frame; a missing picture draws nothing.
#pragma once

#include "platform/powerplant/LView.h"

class LPicture : public LView {
public:
    static constexpr ClassIDT class_ID = 'picd';

    LPicture(const SPaneInfo& inPaneInfo, const SViewInfo& inViewInfo, ResIDT inPictureID);
    // The view's data, then the picture's resource id (16-bit).
    explicit LPicture(LStream* inStream);

    ResIDT GetPictureID() const { return mPictureID; }
    void SetPictureID(ResIDT inPictureID);

protected:
    void DrawSelf() override;

private:
    ResIDT mPictureID = 0;
};
