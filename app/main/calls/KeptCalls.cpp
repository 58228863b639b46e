#include "app/main/calls/KeptCalls.h"

#include <algorithm>
#include <array>

#include "app/main/calls/CallNaming.h"
#include "app/main/calls/CallTexts.h"

namespace {

constexpr std::array<std::string_view, 12> kMonths = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                      "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

std::optional<int> TwoDigits(std::string_view text) {
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return std::nullopt;
    return (text[0] - '0') * 10 + (text[1] - '0');
}

// A call with its moment, when it has one, for ordering.
struct Dated {
    KeptCall call;
    std::optional<CalendarMinute> minute;
};

}  // namespace

std::optional<CalendarMinute> KeptCallMinute(std::string_view text, const CalendarMinute& now) {
    // "hh-mm dd-MON"
    if (text.size() != 12 || text[2] != '-' || text[5] != ' ' || text[8] != '-') return std::nullopt;
    const auto hour = TwoDigits(text.substr(0, 2));
    const auto minute = TwoDigits(text.substr(3, 2));
    const auto day = TwoDigits(text.substr(6, 2));
    const auto month = std::find(kMonths.begin(), kMonths.end(), text.substr(9, 3));
    if (!hour || !minute || !day || month == kMonths.end() || *hour > 24 || *minute > 60 || *day < 1 || *day > 31)
        return std::nullopt;
    CalendarMinute at{now.year, static_cast<int>(month - kMonths.begin()) + 1, *day, *hour, *minute};
    if (at > now) --at.year;
    return at;
}

std::size_t AddKeptCalls(CallLogTable& log, std::vector<KeptCall> calls, const PhoneBookTable& phoneBook,
                         bool useNetworkName, CallClock& clock) {
    const CalendarMinute now = clock.NowMinute();
    std::vector<Dated> dated;
    dated.reserve(calls.size());
    for (KeptCall& call : calls) {
        std::optional<CalendarMinute> minute = KeptCallMinute(call.time, now);
        dated.push_back({std::move(call), minute});
    }
    // Oldest first.
    std::stable_sort(dated.begin(), dated.end(), [](const Dated& a, const Dated& b) { return a.minute < b.minute; });

    std::size_t added = 0;
    for (const Dated& d : dated) {
        // A row without a date would be taken for the empty row of a new log.
        if (!d.minute) continue;
        std::string number = CellText(d.call.number);
        if (number.starts_with('9')) number.erase(0, 1);
        const CallMoment moment = clock.At(*d.minute);
        bool known = false;
        for (std::size_t row = 1; row < log.RowCount() && !known; ++row) {
            known = log.Cell(CALL_LOG_DATE, row) == moment.date && log.Cell(CALL_LOG_TIME, row) == moment.time &&
                    log.Cell(CALL_LOG_NUMBER, row) == number;
        }
        if (known) continue;
        IncomingCaller caller = NameIncomingCall(number, phoneBook);
        if (caller.name == kUnknownCaller && useNetworkName && !CellText(d.call.name).empty())
            caller.name = CellText(d.call.name);
        // A new call log holds one empty row: it is used first.
        if (!log.Cell(CALL_LOG_DATE, 1).empty() || !log.Cell(CALL_LOG_NUMBER, 1).empty()) log.InsertCallRow();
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
