#include "framework/engine/CocoaWindows.h"

// The Linux host has no Cocoa application object, so no window ever gets a wrapper.
bool IsCocoaClient() { return false; }

void RegisterCocoaWindow(WindowRef) {}

void UnregisterCocoaWindow(WindowRef) {}
