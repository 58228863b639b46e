#pragma once
#include <array>
#include <string>

#include "app/main/calls/CallClock.h"
#include "app/main/calls/LiveCallGrid.h"

// What happened on the line, made once by the call handler after the call's
// record is in (also when its save failed) and handed to the
// CallEventPublisher. A plain value: it holds copies of the row's texts and
// refers to nothing.
//
// Every call gets one beginning and one end:
//   incoming: Ring at its caller ID, Answered at the off hook that takes it,
//             then Ended at the on hook, else Missed when the next caller ID
//             comes or when it has rung unanswered long enough;
//   outgoing: DialledDigit at each character that lengthens the number,
//             Dialled at the on hook with the whole number as named, then
//             Ended at once.
// OffHook and OnHook tell the handset's state at every hook event, whether or
// not a call takes part; an on hook comes before the ends it causes.
// Kept is a call the unit kept while the program did not run, added to the
// call log. Blocked is an incoming call the program refused: its row is in
// (CALL "BLK") and nothing more follows for it.
struct CallEvent {
    enum class Kind {
        Ring,          // an incoming call's row is in
        Answered,      // the handset went off hook for the ringing call
        DialledDigit,  // a character lengthened the number being dialled
        Dialled,       // an outgoing call's number is complete (handset down)
        Ended,         // a call the handset took part in is over
        Missed,        // an incoming call ended without an off hook
        Kept,          // calls the unit kept went into the call log
        OffHook,       // the handset went off hook
        OnHook,        // the handset went back on hook
        Blocked,       // an incoming call was refused; its row is in
    };

    // Where a call's name came from.
    enum class NameSource {
        None,       // nobody named the caller ("Unknown Caller") or no call
        PhoneBook,  // an entry of the phone book
        Network,    // the name the network sent with the caller ID
        AddressBook,  // a contact of the user's address books
    };

    Kind kind = Kind::Ring;
    // When the handler made the event.
    CallMoment when;
    // The cells of the call's row as the live grid and calls.log hold them
    // (LiveColumn order), Windows-1252; empty for a line event without a
    // call. A missed call has no duration here, whatever its row holds.
    std::array<std::string, kLiveColumns> cells;
    std::string number;
    std::string name;
    NameSource nameSource = NameSource::None;
    // Ended: true. Missed: false. The others: false, nothing is known yet.
    // An outgoing call's end counts as answered: the handset was used for it;
    // whether the far end took it is not known.
    bool answered = false;
};
