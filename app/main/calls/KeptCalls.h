#pragma once
// The calls the unit kept while the program was not running, read back from
// the unit's store, go into the call log as incoming calls at the top,
// newest first, named from the phone book.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/calllog/CallLogTable.h"
#include "app/main/calls/CallClock.h"
#include "app/phonebook/PhoneBookTable.h"

// One call as the unit's store gives it back: its time text ("14-05 15-MAR":
// hour-minute day-month), its number, and the name the network sent.
struct KeptCall {
    std::string time;
    std::string number;
    std::string name;
};

// The moment of a time text, in the year that puts it not after `now` (the
// unit keeps no year); nothing when the text is not of that form.
std::optional<CalendarMinute> KeptCallMinute(std::string_view timeText, const CalendarMinute& now);

// Adds the calls that are not in the call log yet (the same date, time and
// number) as "IN" rows at row 1 (a call whose time cannot be read is left
// out), oldest first so the newest ends on top,
// without a duration. A leading "9" of a number is dropped as for a live
// call. Named from the phone book; a caller it does not name takes the
// network's name when `useNetworkName`, otherwise "Unknown Caller". Returns
// how many rows were added.
std::size_t AddKeptCalls(CallLogTable& log, std::vector<KeptCall> calls, const PhoneBookTable& phoneBook,
                         bool useNetworkName, CallClock& clock);
