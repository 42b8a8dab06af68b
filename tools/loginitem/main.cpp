// Hollin: puts the scanner-button monitor application into the login items of every user on
// this host. It takes no arguments; see Registration.h for what it does and its exit status.
#include "platform/core/MacMemory.h"
#include "platform/events/MacEvents.h"
#include "platform/quickdraw/QDCursors.h"
#include "platform/ui/Menus.h"
#include "tools/loginitem/Registration.h"

#include <iostream>

int main()
{
    // The set-up every Carbon program does before its first Toolbox call.
    MoreMasters();
    FlushEvents(everyEvent, 0);
    InitCursor();
    DrawMenuBar();
    return loginitem::RegisterMonitorApplications(std::cerr);
}
