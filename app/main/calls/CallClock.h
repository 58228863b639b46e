#pragma once
#include <cstdint>
#include <optional>
#include <string>

// One moment as the call handlers use it: the texts a row shows, from the
// wall clock, and a count of milliseconds on the monotonic clock, which
// times calls: it runs on over midnight and is not moved when the wall clock
// is set (by NTP, the user or a change of summer time).
struct CallMoment {
    std::string date;  // the system's short date format, Windows-1252
    std::string time;  // the system's long time format without its time zone
    std::int64_t milliseconds = 0;        // wall clock, since 1970-01-01 00:00 UTC
    std::int64_t steadyMilliseconds = 0;  // monotonic clock, from an unspecified start
};

// A local date and time to the minute.
struct CalendarMinute {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;    // 1 to 31
    int hour = 0;
    int minute = 0;
    auto operator<=>(const CalendarMinute&) const = default;
};

// The source of the current moment: the system clock in the program, a clock
// that the test moves in tests.
class CallClock {
public:
    virtual ~CallClock() = default;
    virtual CallMoment Now() = 0;
    // The texts of a given local minute, as a row shows them. The minute is
    // a real one: a day its month has, hour 0 to 23, minute 0 to 59.
    virtual CallMoment At(const CalendarMinute& minute) = 0;
    // The current local minute.
    virtual CalendarMinute NowMinute() = 0;
    // The minute of the day (0 to 1439) of a time text as a row holds it;
    // nothing when the text cannot be read.
    virtual std::optional<int> MinuteOfDay(const std::string& timeText) = 0;
};
