/*
 * Passes construction on to LControlPane and adds no behaviour of its own here.
 */
#include "platform/powerplant/LSeparatorLine.h"

LSeparatorLine::LSeparatorLine(const SPaneInfo& inPaneInfo, ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, kControlSeparatorLineProc)
{
}

LSeparatorLine::LSeparatorLine(LStream* inStream, ClassIDT inImpID) : LControlPane(inStream, inImpID) {}
