#pragma once
#include <cstdint>

#include "control/automation/Resources.h"

// What the control logic needs of the framework around it: firing its
// events by number, a redraw request and the modified mark. The automation
// module implements it and forwards each event to the host's sink by DISPID.
//
// Event texts are single-byte (Windows-1252) C strings, valid during the call;
// the module turns them into automation strings, lends them to the host for
// the event and frees them afterwards.
class ControlSite {
public:
    virtual ~ControlSite() = default;

    virtual void FirePhoneNumberChanged(const char* phoneNumber) = 0;  // DISPID 1
    virtual void FireStatusChanged(std::int16_t status) = 0;           // DISPID 2
    virtual void FireDialedChar(const char* dialedChar) = 0;           // DISPID 3
    virtual void FireEventChanged(std::int16_t eventCode) = 0;         // DISPID 4

    // Beyond the four: the reading of the unit's kept calls. A site that
    // does not carry them drops them, which is the default.
    virtual void FireKeptCallArrived(std::int16_t slot) { (void)slot; }
    virtual void FireKeptCallsRead(std::int16_t result) { (void)result; }
    // The unit's answer to Dial, and the end of Hangup's tries.
    virtual void FireDialAnswered(std::int16_t answer) { (void)answer; }
    virtual void FireHangupAnswered(std::int16_t answer) { (void)answer; }

    virtual void InvalidateControl() = 0;  // ask the container for a redraw
    virtual void SetModifiedFlag() = 0;    // the control's state differs from what was saved

    // Shows a dialog of the library modally and returns when it is closed.
    // A site without a window system shows nothing, which is the default.
    virtual void ShowModalDialog(const DialogResource& dialog) { (void)dialog; }
};
