#pragma once
// Whether the line is free for the program to act on it (take it to refuse a
// caller, dial for the user, obey a remote command): the state the call
// events, the unit's line-held status and the program's own dial leave
// behind. A plain listener of the call events: no clock, no control.
//
// A call rings from its caller ID until it is answered, blocked, missed or
// over. The line is in use while the handset is off hook, while the unit
// holds it (a dial or a refusal of the program's) and while the program
// dials.
#include "app/main/calls/CallEvent.h"

class LineUse {
public:
    // Follows the calls; hand it every event of the publisher.
    void Heard(const CallEvent& event);
    // The unit's status: it holds the line (it took it with a dial) or not.
    void SetUnitHolds(bool holds) { unitHolds_ = holds; }
    // The program started (or finished) a dial of its own.
    void SetProgramDials(bool dialling) { programDials_ = dialling; }

    bool Ringing() const { return ringing_; }
    bool HandsetOffHook() const { return offHook_; }
    bool UnitHolds() const { return unitHolds_; }
    bool ProgramDials() const { return programDials_; }
    // The handset, the unit or a dial of the program's has the line.
    bool InUse() const { return offHook_ || unitHolds_ || programDials_; }
    // Neither ringing nor in use: free for the program to act on it.
    bool Free() const { return !ringing_ && !InUse(); }

private:
    bool ringing_ = false;
    bool offHook_ = false;
    bool unitHolds_ = false;
    bool programDials_ = false;
};
