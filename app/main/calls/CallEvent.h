#pragma once
#include <array>
#include <string>
#include <string_view>

#include "app/main/calls/LiveCallGrid.h"

// What happened to a call, told to those who pass calls on (notifications,
// MQTT) once the call's record is in. A plain value: it holds copies of the
// row's texts and refers to nothing.
//
// Every call gets one beginning and one end:
//   incoming: Ring at its caller ID, then Ended at the on hook when the
//             handset went off hook while it rang, else Missed when the next
//             caller ID comes or when it has rung unanswered long enough;
//   outgoing: Dialled at the on hook, with the whole number as named, then
//             Ended at once.
struct CallEvent {
    enum class Kind {
        Ring,     // an incoming call's row is in
        Dialled,  // an outgoing call's number is complete (handset down)
        Ended,    // a call the handset took part in is over
        Missed,   // an incoming call ended without an off hook
    };

    Kind kind = Kind::Ring;
    // The live grid's cells of the call's row (LiveColumn order), Windows-1252.
    // A missed call has no duration here, whatever its row holds.
    std::array<std::string, kLiveColumns> cells;
    // Ended: true. Missed: false. Ring and Dialled: false, nothing is known yet.
    // An outgoing call's end counts as answered: the handset was used for it;
    // whether the far end took it is not known.
    bool answered = false;
};

// The word a listener outside the program gets for a kind: "ring", "dial",
// and "end" for both an ended and a missed call (told apart by `answered`).
inline std::string_view EventTypeWord(CallEvent::Kind kind) {
    switch (kind) {
        case CallEvent::Kind::Ring: return "ring";
        case CallEvent::Kind::Dialled: return "dial";
        case CallEvent::Kind::Ended:
        case CallEvent::Kind::Missed: return "end";
    }
    return "end";
}
