#include "platform/powerplant/LSeparatorLine.h"

LSeparatorLine::LSeparatorLine(const SPaneInfo& inPaneInfo, ClassIDT inImpID)
    : LControlPane(inPaneInfo, inImpID, kControlSeparatorLineProc)
{
}
