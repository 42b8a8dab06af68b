/*
 * Builds a progress bar control and switches it between a measured value and the indeterminate
 * state, which lives in the control behind one data tag and has no copy here.
 */
#include "platform/powerplant/LProgressBar.h"

#include "platform/powerplant/LStream.h"

LProgressBar::LProgressBar(const SPaneInfo& inPaneInfo, SInt32 inValue, SInt32 inMinValue, SInt32 inMaxValue,
                           Boolean inIndeterminate, ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, kControlProgressBarProc, nullptr, 0, msg_Nothing, inValue, inMinValue,
                   inMaxValue)
{
    if (inIndeterminate)
        SetIndeterminateFlag(true);
}

LProgressBar::LProgressBar(LStream* inStream, ClassIDT inImpID) : LControlPane(inStream, inImpID)
{
    // The flag's byte follows what the base constructor reads, so it is consumed even when it
    // turns out false.
    Boolean indeterminate = false;
    *inStream >> indeterminate;
    if (indeterminate)
        SetIndeterminateFlag(true);
}

void LProgressBar::SetIndeterminateFlag(Boolean inIndeterminate)
{
    Boolean flag = inIndeterminate;
    SetDataTag(0, kControlProgressBarIndeterminateTag, sizeof flag, &flag);
}

Boolean LProgressBar::IsIndeterminate() const
{
    Boolean flag = false;
    GetDataTag(0, kControlProgressBarIndeterminateTag, sizeof flag, &flag);
    return flag;
}
