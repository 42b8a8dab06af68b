// Static text drawn by the Control Manager's static text control in the text traits.
#pragma once

#include "platform/powerplant/LControlPane.h"
#include "platform/ui/Controls.h"

class LStaticText : public LControlPane {
public:
    static constexpr ClassIDT class_ID = 'stxt';
    static constexpr ClassIDT imp_class_ID = 'istx';

    // The control's data, then the implementation's.
    explicit LStaticText(LStream* inStream, ClassIDT inImpID = imp_class_ID);

    LStaticText(const SPaneInfo& inPaneInfo, ConstStringPtr inText, ResIDT inTextTraitsID = 0,
                ClassIDT inImpID = imp_class_ID);

    // Text longer than a Str255.
    virtual void SetText(const char* inText, Size inLength);
    // Copies at most inBufferLength bytes; outLength is the whole length.
    virtual void GetText(char* outBuffer, Size inBufferLength, Size* outLength) const;
};
