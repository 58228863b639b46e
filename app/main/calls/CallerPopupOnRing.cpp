/*
 * Shows the caller pop-up at ring events while the Popup setting is on; any other event does
 * nothing.
 */
#include "app/main/calls/CallerPopupOnRing.h"

#include "app/main/calls/CallNaming.h"

void CallerPopupOnRing::operator()(const CallEvent& event) const {
    if (event.kind != CallEvent::Kind::Ring || !settings_.Popup) return;
    const std::string& name = event.cells[LIVE_NAME];
    const std::string& number = event.cells[LIVE_NUMBER];
    // For a caller nobody named, the caption is the number.
    show_(name == kUnknownCaller ? number : name, name, number, event.cells[LIVE_COMPANY]);
}
