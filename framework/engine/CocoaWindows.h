// Cocoa hosts: whether the TWAIN host is a Cocoa application, and the Cocoa wrappers a Carbon
// window needs there to take keys and clicks. (Seam: the common routines' issue builds these
// in full; until then the host is never a Cocoa client, as on this platform.)
#pragma once

#include "platform/ui/Windows.h"

// True when the host is a Cocoa application; computed once and kept.
bool IsCocoaClient();
// For a Cocoa host, wraps the window in a Cocoa window, orders it front and makes it key;
// nothing for other hosts.
void RegisterCocoaWindow(WindowRef inWindow);
// For a Cocoa host, orders out and releases the window's Cocoa wrapper; nothing otherwise.
void UnregisterCocoaWindow(WindowRef inWindow);
