/*
 * Keeps the ringing and off-hook flags from the call events; the unit-holds and program-dials
 * flags are set only through their setters.
 */
#include "app/main/calls/LineUse.h"

void LineUse::Heard(const CallEvent& event) {
    switch (event.kind) {
        case CallEvent::Kind::Ring:
            ringing_ = true;
            break;
        case CallEvent::Kind::Answered:
        case CallEvent::Kind::Missed:
        case CallEvent::Kind::Blocked:
        case CallEvent::Kind::Ended:
            ringing_ = false;
            break;
        // Going off hook also clears ringing.
        case CallEvent::Kind::OffHook:
            offHook_ = true;
            ringing_ = false;
            break;
        case CallEvent::Kind::OnHook:
            offHook_ = false;
            break;
        // These events change neither flag.
        case CallEvent::Kind::DialledDigit:
        case CallEvent::Kind::Dialled:
        case CallEvent::Kind::Kept:
            break;
    }
}
