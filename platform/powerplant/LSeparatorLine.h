// A separator line, horizontal or vertical by the shape of its frame.
#pragma once

#include "platform/powerplant/LControlPane.h"
#include "platform/ui/Controls.h"

class LSeparatorLine : public LControlPane {
public:
    static constexpr ClassIDT class_ID = 'sepl';
    static constexpr ClassIDT imp_class_ID = 'isep';

    // The control's data, then the implementation's.
    explicit LSeparatorLine(LStream* inStream, ClassIDT inImpID = imp_class_ID);

    explicit LSeparatorLine(const SPaneInfo& inPaneInfo, ClassIDT inImpID = imp_class_ID);
};
