// Keeps the maker's scanner-button monitor away from the device for one scope: the monitor is
// asked to let go of the scanner when the guard is made and told that it is free again when the
// guard ends, if it had let go.
#pragma once

#include "platform/core/MacTypes.h"

class StBMInit {
public:
    // ok receives whether the device may be used (true also when no monitor runs).
    explicit StBMInit(unsigned char* ok);
    ~StBMInit();
    StBMInit(const StBMInit&) = delete;
    StBMInit& operator=(const StBMInit&) = delete;

private:
    UInt8 m_connected = 0;
};

// The monitor's AppleEvents.
inline constexpr UInt32 kMonitorEventClass = 'TLV%';
inline constexpr UInt32 kMonitorOpenEvent = 'LVOp';
inline constexpr UInt32 kMonitorCloseEvent = 'LVCl';
inline constexpr UInt32 kMonitorUserClosedEvent = 'LVcl';
inline constexpr UInt32 kMonitorCreator = 'MWQ%';
inline constexpr SInt32 kMonitorReplyTicks = 3000;
// String lists naming the monitor process (item 5): the first model's, and the second's when
// that list exists.
inline constexpr SInt16 kDriverNameStrings = 16050;
inline constexpr SInt16 kDriverNameStrings2nd = 16051;
inline constexpr SInt16 kMonitorNameItem = 5;
