#pragma once
#include <string>

// What the call handlers need from the main window besides the tables, the
// record keeping and the call events' publisher: the screen and the dialogs. All texts are Windows-1252. The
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
};
