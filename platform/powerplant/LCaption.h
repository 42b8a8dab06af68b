// A caption: a line or block of text in its text traits, broken into lines within the frame.
// It takes no clicks and broadcasts nothing.
#pragma once

#include "platform/powerplant/LPane.h"

class LCaption : public LPane {
public:
    static constexpr ClassIDT class_ID = 'capt';

    LCaption(const SPaneInfo& inPaneInfo, ConstStringPtr inText, ResIDT inTextTraitsID = 0);
    // The pane's data, the text (length byte and text), then the text traits id (16-bit).
    explicit LCaption(LStream* inStream);

    StringPtr GetDescriptor(Str255 outDescriptor) const override;
    void SetDescriptor(ConstStringPtr inDescriptor) override;
    ResIDT GetTextTraitsID() const { return mTextTraitsID; }
    virtual void SetTextTraitsID(ResIDT inTextTraitsID);

protected:
    void DrawSelf() override;

    Str255 mText{};
    ResIDT mTextTraitsID = 0;
};
