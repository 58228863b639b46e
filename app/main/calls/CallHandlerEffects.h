#pragma once
#include <string>

#include "app/main/calls/CallEvent.h"

// What the call handlers need from the main window besides the tables and
// the record keeping: the screen and the other windows. All texts are Windows-1252. The
// window implements this; tests record the calls.
class CallHandlerEffects {
public:
    virtual ~CallHandlerEffects() = default;

    // Switches a monitor in power saving on; does nothing where the platform
    // cannot.
    virtual void WakeMonitor() = 0;
    // The main window's title (the program's taskbar text).
    virtual void SetApplicationTitle(const std::string& text) = 0;
    // Loads offhook.bmp (true) or onhook.bmp (false) from the program folder
    // into the hook-state picture. Throws UserError when it cannot be loaded
    // and shows nothing itself.
    virtual void ShowHookPicture(bool offHook) = 0;
    // The status bar's LED: busy (true) or free.
    virtual void SetLedBusy(bool busy) = 0;
    // The caller pop-up: sets its caption and texts and shows it modally,
    // returning when it has closed. When it is already showing (a call came
    // in while it was open) it only takes the new caption and texts and
    // returns at once.
    virtual void ShowPopup(const std::string& caption, const std::string& name, const std::string& number,
                           const std::string& company) = 0;
    // The add-entry dialog, modally, with its number field set to `number`
    // and its other fields empty.
    virtual void ShowAddEntry(const std::string& number) = 0;
    // A modal message box with `text`.
    virtual void ShowMessage(const std::string& text) = 0;
    // Enables the "&Add Selected Number" menu item.
    virtual void EnableAddSelected() = 0;
    // The text of the label under the panel that shows the selected row.
    virtual void SetSelectedRowText(const std::string& text) = 0;
    // Shows a failure that does not stop the call's record (a picture, the
    // mixer, the page) in a message box; the handler goes on afterwards.
    virtual void ReportError(const std::string& text) = 0;

    // For what tells others about calls (desktop notifications, MQTT). Called
    // once the call's record is in; must not throw and must not wait.
    // Something happened to a call (see CallEvent): its ring, its dialled
    // number, its end.
    virtual void CallEventMade(const CallEvent& /*event*/) {}
    // The handset went off hook (true) or back on hook.
    virtual void LineChanged(bool /*offHook*/) {}
    // The name the network sent with the incoming call being handled, when
    // the user wants it for callers the phone book does not name; else empty.
    virtual std::string NetworkName() { return {}; }
};
