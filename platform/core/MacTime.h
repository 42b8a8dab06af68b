// Time: ticks (60 a second, counted from process start, never going back), the microsecond
// counter, and the calendar clock in seconds since 1904-01-01 00:00 local time.
#pragma once

#include "platform/core/MacTypes.h"

// A 64-bit unsigned value as two 32-bit halves, in the host's (little-endian) order.
struct UnsignedWide {
    UInt32 lo;
    UInt32 hi;
};
static_assert(sizeof(UnsignedWide) == 8);

struct DateTimeRec {
    SInt16 year;
    SInt16 month;      // 1..12
    SInt16 day;        // 1..31
    SInt16 hour;       // 0..23
    SInt16 minute;
    SInt16 second;
    SInt16 dayOfWeek;  // 1 = Sunday .. 7 = Saturday
};
static_assert(sizeof(DateTimeRec) == 14);

constexpr UInt32 kTicksPerSecond = 60;

UInt32 TickCount();
// Waits numTicks ticks; finalTicks (may be null) receives TickCount() at the end.
void Delay(UInt32 numTicks, UInt32* finalTicks);
void Microseconds(UnsignedWide* microTickCount);
inline UInt64 UnsignedWideToUInt64(UnsignedWide w) { return (UInt64(w.hi) << 32) | w.lo; }
inline UnsignedWide UInt64ToUnsignedWide(UInt64 v) { return {UInt32(v), UInt32(v >> 32)}; }

// Nanoseconds since process start, as AbsoluteTime.
AbsoluteTime UpTime();

// Local time in seconds since 1904-01-01 (wraps in 2040, as on the Mac).
void GetDateTime(UInt32* secs);
void SecondsToDate(UInt32 secs, DateTimeRec* d);
void DateToSeconds(const DateTimeRec* d, UInt32* secs);
