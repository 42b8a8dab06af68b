// Gestalt: what this system is. The answers describe a Mac OS X 10.4.9 Intel system with
// ColorSync 4.4; tests and other families may add or replace selectors.
#pragma once

#include "platform/core/MacTypes.h"

enum : OSType {
    gestaltSystemVersion = 'sysv',        // 0x1049
    gestaltSystemVersionMajor = 'sys1',   // 10
    gestaltSystemVersionMinor = 'sys2',   // 4
    gestaltSystemVersionBugFix = 'sys3',  // 9
    gestaltColorMatchingVersion = 'cmtc', // 0x0440
    gestaltSysArchitecture = 'sysa',      // gestaltIntel
    gestaltPhysicalRAMSize = 'ram ',      // bytes, capped at 2 GB - 1
    gestaltLogicalRAMSize = 'lram',
};

enum : SInt32 {
    gestaltPowerPC = 2,
    gestaltIntel = 10,
};

constexpr SInt32 kGestaltSystemVersionValue = 0x1049;
constexpr SInt32 kGestaltColorSyncVersionValue = 0x0440;

OSErr Gestalt(OSType selector, SInt32* response);

// Selectors with fixed values: NewGestaltValue answers gestaltDupSelectorErr for one already
// there; ReplaceGestaltValue and DeleteGestaltValue answer gestaltUndefSelectorErr for one that
// is not there; SetGestaltValue adds or replaces.
OSErr NewGestaltValue(OSType selector, SInt32 newValue);
OSErr ReplaceGestaltValue(OSType selector, SInt32 replacementValue);
OSErr SetGestaltValue(OSType selector, SInt32 newValue);
OSErr DeleteGestaltValue(OSType selector);
// Restores the built-in answers (for tests).
void GestaltTestReset();
