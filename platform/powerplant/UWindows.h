// Window geometry helpers.
#pragma once

#include "platform/ui/Windows.h"

class UWindows {
public:
    // Moves ioBounds, keeping its size, so that its centre is the centre of inRect.
    static void CenterBoundsOnRect(Rect& ioBounds, const Rect& inRect);
    static Rect GetWindowContentRect(WindowRef inWindow);
    static Rect GetWindowStructureRect(WindowRef inWindow);
};
