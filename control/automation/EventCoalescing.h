#pragma once
// Which posted message the control's queue may leave out because the same
// one is still waiting right before it. A unit that sends its status frame
// over and over (a stuck line, a flood at pseudo-terminal speed) would
// otherwise queue one event per frame, and the host would handle each of
// them in turn long after the line went quiet.

#include "control/automation/ControlWindow.h"

// True when `next` is a status event (one set bit of the unit's status word,
// codes 1 to 29, no payload) equal to `waiting`, the last message still
// queued. Handled right after `waiting`, with nothing in between, it would
// meet the state `waiting` leaves and change nothing. Every other message is
// kept: calls, digits, counts and texts carry data, and a different status
// event (off hook after on hook) is a change.
bool RepeatsWaitingEvent(const PostedMessage& waiting, const PostedMessage& next);
