// A progress bar: the value between the minimum and the maximum, or a barber pole while
// indeterminate. It takes no clicks.
#pragma once

#include "platform/powerplant/LControlPane.h"
#include "platform/ui/Controls.h"

class LProgressBar : public LControlPane {
public:
    static constexpr ClassIDT class_ID = 'pbar';
    static constexpr ClassIDT imp_class_ID = 'ipbr';

    // The control's data, the implementation's, then the indeterminate flag (a byte).
    explicit LProgressBar(LStream* inStream, ClassIDT inImpID = imp_class_ID);

    LProgressBar(const SPaneInfo& inPaneInfo, SInt32 inValue, SInt32 inMinValue, SInt32 inMaxValue,
                 Boolean inIndeterminate = false, ClassIDT inImpID = imp_class_ID);

    virtual void SetIndeterminateFlag(Boolean inIndeterminate);
    Boolean IsIndeterminate() const;
};
