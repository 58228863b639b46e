#include "app/main/calls/KeptCalls.h"

#include <algorithm>
#include <array>
#include <optional>

#include "app/main/calls/BlankRow.h"
#include "app/main/calls/CallNaming.h"
#include "app/main/calls/CallTexts.h"

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

// How far the unit's clock may run ahead of the PC's before a date after
// now is taken for last year's.
constexpr int kUnitClockAheadMinutes = 10;

std::optional<int> TwoDigits(std::string_view text) {
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return std::nullopt;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// The fields of a time text as the unit gives them: hour 0 to 24, minute 0
// to 60, day 1 to 31 of any month.
struct UnitTime {
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
};

std::optional<UnitTime> ReadUnitTime(std::string_view text) {
    // "hh-mm dd-MON"
    if (text.size() != 12 || text[2] != '-' || text[5] != ' ' || text[8] != '-') return std::nullopt;
    const auto hour = TwoDigits(text.substr(0, 2));
    const auto minute = TwoDigits(text.substr(3, 2));
    const auto day = TwoDigits(text.substr(6, 2));
    const auto month = std::find(kMonths.begin(), kMonths.end(), text.substr(9, 3));
    if (!hour || !minute || !day || month == kMonths.end() || *hour > 24 || *minute > 60 || *day < 1 || *day > 31)
        return std::nullopt;
    return UnitTime{static_cast<int>(month - kMonths.begin()) + 1, *day, *hour, *minute};
}

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// `at` moved on by `minutes`, carrying into the hour, day, month and year.
CalendarMinute Later(CalendarMinute at, int minutes) {
    at.minute += minutes;
    at.hour += at.minute / 60;
    at.minute %= 60;
    at.day += at.hour / 24;
    at.hour %= 24;
    while (at.day > DaysInMonth(at.year, at.month)) {
        at.day -= DaysInMonth(at.year, at.month);
        if (++at.month > 12) {
            at.month = 1;
            ++at.year;
        }
    }
    return at;
}

// The unit's time in `year`: a day its month lacks is the month's last, and
// hour 24 or minute 60 carry over.
CalendarMinute InYear(int year, const UnitTime& time) {
    const CalendarMinute day{year, time.month, std::min(time.day, DaysInMonth(year, time.month)), 0, 0};
    return Later(day, time.hour * 60 + time.minute);
}

// A call with its moment, for ordering.
struct Dated {
    KeptCall call;
    CalendarMinute minute;
};

}  // namespace

CalendarMinute KeptCallMinute(std::string_view text, const CalendarMinute& now) {
    const std::optional<UnitTime> time = ReadUnitTime(text);
    if (!time) return now;
    // The latest year that does not put the call too far after now; the year
    // after now's comes first for a unit ahead over the new year.
    const CalendarMinute latest = Later(now, kUnitClockAheadMinutes);
    for (int year = now.year + 1;; --year) {
        const CalendarMinute at = InYear(year, *time);
        if (at <= latest) return at;
    }
}

namespace {

// The calls a log holds: its rows but the title, and not the blank row of a
// new log.
std::size_t CallRows(const CallLogTable& log) {
    if (log.RowCount() < 2) return 0;
    if (log.RowCount() == 2 && log.RowIsBlank(1)) return 0;
    return log.RowCount() - 1;
}

}  // namespace

KeptCallBatch::KeptCallBatch(const CallLogTable& log) : rowsBefore_(CallRows(log)) {}

bool KeptCallBatch::WasLoggedBefore(const CallLogTable& log, const std::string& number, const CallMoment& moment,
                                    const CalendarMinute& minute, CallClock& clock) const {
    const std::size_t end = log.RowCount();
    const std::size_t first = end > rowsBefore_ ? end - rowsBefore_ : 1;
    const int minuteOfDay = minute.hour * 60 + minute.minute;
    for (std::size_t row = std::max<std::size_t>(first, 1); row < end; ++row) {
        if (log.Cell(CALL_LOG_NUMBER, row) != number || log.Cell(CALL_LOG_DATE, row) != moment.date) continue;
        if (clock.MinuteOfDay(log.Cell(CALL_LOG_TIME, row)) == minuteOfDay) return true;
    }
    return false;
}

std::size_t KeptCallBatch::Add(CallLogTable& log, std::vector<KeptCall> calls, const PhoneBookTable& phoneBook,
                               bool useNetworkName, CallClock& clock) {
    return Add(log, std::move(calls), CallerNames(phoneBook), useNetworkName, clock);
}

std::size_t KeptCallBatch::Add(CallLogTable& log, std::vector<KeptCall> calls, const CallerNames& names,
                               bool useNetworkName, CallClock& clock) {
    const CalendarMinute now = clock.NowMinute();
    std::vector<Dated> dated;
    dated.reserve(calls.size());
    for (KeptCall& call : calls) {
        const CalendarMinute minute = KeptCallMinute(call.time, now);
        dated.push_back({std::move(call), minute});
    }
    // Oldest first.
    std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) { return a.minute < b.minute; });

    std::size_t added = 0;
    for (const Dated& d : dated) {
        std::string number = CellText(d.call.number);
        if (number.starts_with('9')) number.erase(0, 1);
        const CallMoment moment = clock.At(d.minute);
        if (WasLoggedBefore(log, number, moment, d.minute, clock)) continue;
        IncomingCaller caller = NameIncomingCall(number, names);
        if (caller.name == kUnknownCaller && useNetworkName && !CellText(d.call.name).empty())
            caller.name = CellText(d.call.name);
        if (!log.RowIsBlank(1)) log.InsertCallRow();
        log.SetCell(CALL_LOG_DATE, 1, moment.date);
        log.SetCell(CALL_LOG_TIME, 1, moment.time);
        log.SetCell(CALL_LOG_CALL, 1, "IN");
        log.SetCell(CALL_LOG_NUMBER, 1, number);
        log.SetCell(CALL_LOG_NAME, 1, caller.name);
        log.SetCell(CALL_LOG_COMPANY, 1, caller.company);
        ++added;
    }
    return added;
}

std::size_t AddKeptCalls(CallLogTable& log, std::vector<KeptCall> calls, const PhoneBookTable& phoneBook,
                         bool useNetworkName, CallClock& clock) {
    KeptCallBatch batch(log);
    return batch.Add(log, std::move(calls), phoneBook, useNetworkName, clock);
}
