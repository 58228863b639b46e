#pragma once
#include <QLocale>
#include <QString>

#include "app/files/LocaleTimeFormat.h"
#include "app/main/calls/CallClock.h"

// The system clock, with dates and times written in the system locale
// (QLocale::system()): the short date format, and the long time format with
// its time-zone part taken out of the format. Now() also reads the monotonic
// clock (std::chrono::steady_clock), which times calls.
class CallClockQt final : public CallClock {
public:
    CallMoment Now() override;
    CallMoment At(const CalendarMinute& minute) override;
    CalendarMinute NowMinute() override;
    std::optional<int> MinuteOfDay(const std::string& timeText) override;
};
