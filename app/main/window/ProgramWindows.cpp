/*
 * Builds each window that comes after the main window as a child of it and wires every callback
 * back into the main window's ProgramData before the windows are handed over. The lambdas capture
 * `form1` and `data` by reference, which holds because the windows are deleted with their parent
 * and `data` outlives the main window. The calls must keep this order: every window exists before
 * AttachWindows, and the start-up messages come last, so that a box never opens before the windows
 * it could affect.
 */
#include "app/main/window/ProgramWindows.h"

#include "app/calllog/CallLogWindow.h"
#include "app/phonebook/AddEntryDialog.h"
#include "app/phonebook/PhoneBookWindow.h"
#include "app/integrations/IntegrationsWindow.h"
#include "app/main/settings/SettingsChoices.h"
#include "app/main/window/ListRuleRequests.h"
#include "app/web/RemoteViewWindow.h"
#include "app/windows/AboutBox.h"
#include "app/windows/CallerPopup.h"
#include "app/windows/ErrorBoundary.h"
#include "app/windows/GeneralSetup.h"
#include "app/windows/UserDialogs.h"

ProgramWindows CreateProgramWindows(TForm1& form1) {
    ProgramData& data = form1.Data();
    ProgramWindows windows;
    windows.about = new TAboutBox(&form1);
    windows.callLog = new TForm4(data.CallLog(), &form1);
    windows.phoneBook = new TForm5(data.PhoneBook(), &form1);
    windows.remote =
        new TForm8(RemoteViewChoicesOf(data.Settings()), data.Page(), [&form1] { form1.BuildCallLogPage(); }, &form1);
    windows.remote->changed = [&data](const RemoteViewChoices& choices) {
        ApplyRemoteViewChoices(choices, data.Settings());
    };
    windows.addEntry = new TForm9(&form1);
    // The add-entry dialog is created just before this line so that the phone book gets a live
    // pointer; both lists then dial through the main window's single dialler.
    windows.phoneBook->SetAddEntryDialog(windows.addEntry);
    windows.callLog->SetDialler(&form1.Dialler());
    windows.phoneBook->SetDialler(&form1.Dialler());
    windows.general = new TGeneral(&form1);
    windows.general->changed = [&data](const GeneralChoices& choices) {
        ApplyGeneralChoices(choices, data.Settings());
    };
    windows.popup = new TForm11(&form1);
    // A number from the call log or the phone book onto a list, and an
    // entry's calls in the call log.
    windows.callLog->SetListRuleRequest(MakeListRuleRequest(&form1, data));
    windows.phoneBook->SetListRuleRequest(MakeListRuleRequest(&form1, data));
    // The phone book's "calls with this number" reuses the one call-log window: it filters it to
    // the number, then shows it modally, so control comes back only once the user closes it.
    windows.phoneBook->SetShowCallsWithNumber([callLog = windows.callLog](const std::string& number) {
        callLog->ShowCallsWithNumber(number);
        callLog->ShowModal();
    });
    windows.integrations = new TIntegrations(&form1);
    // The key the user changed is written to the file first; the change
    // holds for the run even when that fails (the box says so).
    windows.integrations->changed = [&form1, window = windows.integrations](IntegrationKey key,
                                                                           const IntegrationSettings& settings) {
        ui::Guarded(window, [&] { form1.Data().IntegrationsStore().Write(key, settings); });
        // Assigned whether or not the write succeeded, and only after it, so the running settings
        // never lag behind a file that was written; IntegrationsChanged then re-applies all
        // additions from them.
        form1.Data().Integrations() = settings;
        form1.IntegrationsChanged();
    };
    form1.AttachWindows(windows);
    // Each store's start-up message is optional and is shown only when set; the call log's comes
    // before the phone book's.
    for (const auto* message : {&data.CallLog().StartupMessage(), &data.PhoneBook().StartupMessage()})
        if (*message) ui::ShowMessage(&form1, **message);
    // TakeStartupReports empties the list, so these errors appear only once, and only after
    // AttachWindows has made the windows they concern.
    for (const std::string& report : form1.TakeStartupReports()) ui::ShowMessage(&form1, report, ui::BoxKind::Error);
    return windows;
}
