/*
 * Lets ControlWindow::Post drop a status event (non-null notice, zero length, code 1 up to
 * DEVICE_EVENT_CALL) whose code equals the last queued one.
 */
#include "control/automation/EventCoalescing.h"

namespace {

bool IsStatusEvent(const PostedMessage& m) {
    return m.message == WM_DEVICE_EVENT && m.notice != nullptr && m.length == 0 && m.notice->code >= 1 &&
           m.notice->code < DEVICE_EVENT_CALL;
}

}  // namespace

bool RepeatsWaitingEvent(const PostedMessage& waiting, const PostedMessage& next) {
    return IsStatusEvent(waiting) && IsStatusEvent(next) && waiting.notice->code == next.notice->code;
}
