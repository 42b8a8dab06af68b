/*
 * Keeps two unrelated kinds of time. Tick, microsecond and uptime counts are elapsed steady-clock
 * time since g_start, so changing the system date does not disturb them. Dates are unsigned 32-bit
 * seconds of local time since 1904, converted to and from calendar fields by arithmetic alone,
 * with a day count relative to 1970 in between.
 */
#include "platform/core/MacTime.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Taken when the library loads, so the first TickCount of a process is near 0.
const Clock::time_point g_start = Clock::now();

Clock::duration sinceStart() { return Clock::now() - g_start; }

// Seconds from 1904-01-01 to 1970-01-01.
constexpr int64_t kMacEpochOffset = 2082844800;

// Days from 1970-01-01 to the given civil date (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March, so a leap day comes last and January and February belong to
    // the year before.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // Day within the March-based year: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 = 306.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + int64_t(doe) - 719468;
}

}  // namespace

UInt32 TickCount()
{
    // Multiplying before dividing keeps the ticks of a partial second.
    auto ticks = std::chrono::duration_cast<std::chrono::microseconds>(sinceStart()).count() *
                 kTicksPerSecond / 1000000;
    return UInt32(ticks);
}

void Delay(UInt32 numTicks, UInt32* finalTicks)
{
    // Wait on the clock, not on a tick count that could wrap.
    auto until = Clock::now() + std::chrono::microseconds(int64_t(numTicks) * 1000000 / kTicksPerSecond);
    std::this_thread::sleep_until(until);
    if (finalTicks)
        *finalTicks = TickCount();
}

void Microseconds(UnsignedWide* microTickCount)
{
    if (!microTickCount)
        return;
    auto us = std::chrono::duration_cast<std::chrono::microseconds>(sinceStart()).count();
    *microTickCount = UInt64ToUnsignedWide(UInt64(us));
}

AbsoluteTime UpTime()
{
    return AbsoluteTime(std::chrono::duration_cast<std::chrono::nanoseconds>(sinceStart()).count());
}

void GetDateTime(UInt32* secs)
{
    if (!secs)
        return;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    // Fills tm_gmtoff, the zone's offset including daylight saving, which turns UTC seconds into
    // local ones.
    localtime_r(&now, &local);
    *secs = UInt32(int64_t(now) + local.tm_gmtoff + kMacEpochOffset);
}

void SecondsToDate(UInt32 secs, DateTimeRec* d)
{
    if (!d)
        return;
    int64_t days = int64_t(secs) / 86400;
    int64_t rest = int64_t(secs) % 86400;
    // 1904-01-01 was a Friday (dayOfWeek 6).
    d->dayOfWeek = SInt16((days + 5) % 7 + 1);
    // Civil date from days since 1970 (inverse of daysFromCivil).
    int64_t z = days - kMacEpochOffset / 86400 + 719468;
    // For secs 0, z is 695361, giving era 4, doe 110973, yoe 303, doy 306 and mp 10: 1 January
    // 1904.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned day = doy - (153 * mp + 2) / 5 + 1;
    const unsigned month = mp < 10 ? mp + 3 : mp - 9;
    d->year = SInt16(int64_t(yoe) + era * 400 + (month <= 2));
    d->month = SInt16(month);
    d->day = SInt16(day);
    d->hour = SInt16(rest / 3600);
    d->minute = SInt16(rest / 60 % 60);
    d->second = SInt16(rest % 60);
}

void DateToSeconds(const DateTimeRec* d, UInt32* secs)
{
    if (!d || !secs)
        return;
    // Out-of-range fields carry over, as the Toolbox does (month 13 is January next year).
    int64_t month0 = int64_t(d->month) - 1;
    // Rounds down for negative months too: month 0 gives month0 -1, hence the previous year and,
    // below, month0 11, December.
    int64_t year = d->year + (month0 >= 0 ? month0 / 12 : (month0 - 11) / 12);
    month0 -= (month0 >= 0 ? month0 / 12 : (month0 - 11) / 12) * 12;
    // Counting from the 1st lets day 0 mean the last day of the previous month.
    int64_t days = daysFromCivil(year, unsigned(month0 + 1), 1) + (int64_t(d->day) - 1);
    int64_t total = (days * 86400 + kMacEpochOffset) + int64_t(d->hour) * 3600 +
                    int64_t(d->minute) * 60 + d->second;
    *secs = UInt32(uint64_t(total));
}
