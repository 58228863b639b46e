#pragma once
// The calls the unit kept while the program was not running, read back from
// the unit's store, go into the call log as incoming calls at the top,
// newest first, named from the phone book.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app/calllog/CallLogTable.h"
#include "app/main/calls/CallClock.h"
#include "app/main/calls/CallerNames.h"
#include "app/phonebook/PhoneBookTable.h"

// One call as the unit's store gives it back: its time text ("14-05 15-MAR":
// hour-minute day-month), its number, and the name the network sent.
struct KeptCall {
    std::string time;
    std::string number;
    std::string name;
};

// The real minute of a time text. A day its month lacks becomes the month's
// last (31 April is 30 April, 29 February in a year without it 28 February);
// hour 24 and minute 60 carry into the next hour, day, month or year. The
// unit keeps no year: the year is the latest that puts the call no more than
// ten minutes after `now`, the unit's clock being allowed to run that far
// ahead. An empty text, or one not of that form, is `now`, the moment of the
// read: the call is kept all the same.
CalendarMinute KeptCallMinute(std::string_view timeText, const CalendarMinute& now);

// One read of the unit's store. The unit hands each kept call out once, but
// a call read before may be in the call log already: a kept call is the same
// call as a row that was in the call log before this read when the number is
// the same, the date too and the time falls in the same minute (a kept call
// has no seconds; a live row has). The calls of the read are never compared
// with each other: one caller may ring three times in a minute.
class KeptCallBatch {
public:
    // Remembers which rows of `log` were there before the read: the rows go
    // in at the top, so those are its last rows.
    explicit KeptCallBatch(const CallLogTable& log);

    // Adds the calls that are not in the call log yet as "IN" rows at row 1,
    // each dated by KeptCallMinute, oldest first so the newest ends on top,
    // without a duration. Each takes a row of its own; only a blank row 1 (a
    // new call log's) is filled in place. A leading "9" of a number is
    // dropped as for a live call. Named as a live incoming call is, by
    // `names`; a caller they do not name takes the network's name when
    // `useNetworkName`, otherwise "Unknown Caller". Returns how many rows
    // were added.
    std::size_t Add(CallLogTable& log, std::vector<KeptCall> calls, const CallerNames& names, bool useNetworkName,
                    CallClock& clock);
    // Named from the phone book's exact rules only.
    std::size_t Add(CallLogTable& log, std::vector<KeptCall> calls, const PhoneBookTable& phoneBook,
                    bool useNetworkName, CallClock& clock);

private:
    bool WasLoggedBefore(const CallLogTable& log, const std::string& number, const CallMoment& moment,
                         const CalendarMinute& minute, CallClock& clock) const;

    std::size_t rowsBefore_;  // calls in the log when the read began
};

// A read of its own for `calls`: KeptCallBatch(log).Add(...).
std::size_t AddKeptCalls(CallLogTable& log, std::vector<KeptCall> calls, const PhoneBookTable& phoneBook,
                         bool useNetworkName, CallClock& clock);
