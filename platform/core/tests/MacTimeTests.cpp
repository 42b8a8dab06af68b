/*
 * Checks the tick counter, the microsecond clock and the calendar conversions against the host's
 * clocks and against fixed dates. The clock tests bracket a Delay with two readings and set only
 * lower bounds, since a busy machine may wait longer. The calendar test takes each count of
 * seconds to a date and back, so both directions have to agree on the same 1904 epoch.
 */
#include "platform/core/MacTime.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

namespace {

TEST(MacTime, TicksAreMonotonicAndSixtyASecond)
{
    UInt32 previous = TickCount();
    for (int i = 0; i < 10000; ++i) {
        UInt32 now = TickCount();
        ASSERT_GE(now, previous);
        previous = now;
    }
    auto start = std::chrono::steady_clock::now();
    UInt32 before = TickCount();
    UInt32 finalTicks = 0;
    Delay(6, &finalTicks);
    auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_GE(finalTicks - before, 6u) << "Delay waits the ticks asked";
    // Six ticks at 60 a second are 100 ms, less 1 ms of slack. A Delay that merely counted six
    // tick boundaries could return after little more than five periods and fail here.
    EXPECT_GE(waited, std::chrono::milliseconds(99));
    EXPECT_GE(TickCount(), finalTicks);
    Delay(0, nullptr);
}

TEST(MacTime, MicrosecondsAdvanceWithTicks)
{
    UnsignedWide a, b;
    Microseconds(&a);
    Delay(1, nullptr);
    Microseconds(&b);
    // One tick is about 16,667 microseconds; the bound sits a little below that.
    EXPECT_GE(UnsignedWideToUInt64(b) - UnsignedWideToUInt64(a), 16000u);
    // The value needs more than 32 bits, so swapped or dropped halves would show.
    EXPECT_EQ(UnsignedWideToUInt64(UInt64ToUnsignedWide(0x123456789ABCull)), 0x123456789ABCull);
    EXPECT_GT(UpTime(), 0u);
}

TEST(MacTime, CalendarSecondsFrom1904)
{
    struct Case {
        UInt32 secs;
        // The last field is the day of the week, counted from Sunday = 1, so Friday is 6.
        DateTimeRec date;
    } cases[] = {
        {0, {1904, 1, 1, 0, 0, 0, 6}},                  // a Friday
        {2082844800u, {1970, 1, 1, 0, 0, 0, 5}},        // the Unix epoch, a Thursday
        {3786912000u, {2024, 1, 1, 0, 0, 0, 2}},        // a Monday
        {3792182399u, {2024, 3, 1, 23, 59, 59, 6}},
        {0xFFFFFFFFu, {2040, 2, 6, 6, 28, 15, 2}},      // the last second before the wrap
    };
    for (const Case& c : cases) {
        DateTimeRec d{};
        SecondsToDate(c.secs, &d);
        EXPECT_EQ(d.year, c.date.year) << c.secs;
        EXPECT_EQ(d.month, c.date.month) << c.secs;
        EXPECT_EQ(d.day, c.date.day) << c.secs;
        EXPECT_EQ(d.hour, c.date.hour) << c.secs;
        EXPECT_EQ(d.minute, c.date.minute) << c.secs;
        EXPECT_EQ(d.second, c.date.second) << c.secs;
        EXPECT_EQ(d.dayOfWeek, c.date.dayOfWeek) << c.secs;
        UInt32 back = 0;
        DateToSeconds(&d, &back);
        EXPECT_EQ(back, c.secs);
    }
    DateTimeRec overflowMonth{2023, 13, 1, 0, 0, 0, 0};
    UInt32 secs = 0;
    DateToSeconds(&overflowMonth, &secs);
    EXPECT_EQ(secs, 3786912000u) << "month 13 of 2023 is January 2024";
}

TEST(MacTime, DateTimeIsLocalTimeNow)
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    UInt32 secs = 0;
    GetDateTime(&secs);
    DateTimeRec d{};
    SecondsToDate(secs, &d);
    EXPECT_EQ(d.year, local.tm_year + 1900);
    EXPECT_EQ(d.month, local.tm_mon + 1);
    // The Mac count is in local time from 1904: the UTC offset and the 2082844800 seconds between
    // 1904 and 1970 are added to Unix time. Two seconds of slack cover the gap between the two
    // clock reads.
    EXPECT_NEAR(int64_t(secs), int64_t(now) + local.tm_gmtoff + 2082844800, 2);
}

}  // namespace
