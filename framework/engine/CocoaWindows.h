// Cocoa hosts: whether the TWAIN host is a Cocoa application, the Cocoa wrappers a Carbon
// window needs there to take keys and clicks, and the autorelease pools of the cooperative
// threads. AppKit is never linked: it is loaded at run time from the system's Frameworks folder
// and reached only through the object messaging function. In a Carbon host (this one: there is
// no Cocoa framework to load) every operation does nothing.
#pragma once

#include "platform/cf/CFBundle.h"
#include "platform/cf/CFString.h"
#include "platform/ui/Windows.h"

// Loads the named framework of the system's Frameworks folder; -4960 when any step yields
// nothing (the bundle output then stays null). The caller owns the bundle.
OSErr LoadMachOFramework(CFStringRef name, CFBundleRef* bundle);
// True when the host is a Cocoa application (its main bundle names a principal class and
// Cocoa's application object exists); tested once and kept.
bool IsCocoaClient();
// The Cocoa wrapper kept in the window's 'TvLV'/'NSWd' property, or null.
void* GetRelationalCacoaWindow(WindowRef inWindow);
// For a Cocoa host and an unwrapped window, wraps it, orders it front and makes it key.
void RegisterCocoaWindow(WindowRef inWindow);
// For a Cocoa host, orders out and releases the window's Cocoa wrapper.
void UnregisterCocoaWindow(WindowRef inWindow);
void MakeKeyWindow(WindowRef inWindow);
// A new autorelease pool in a Cocoa host, else null; ReleasePool(null) does nothing.
void* AutoreleasePool();
void ReleasePool(void* pool);
