/*
 * Creates the program's secondary windows as children of the main window and hands them to it
 * before any start-up message is shown.
 */
#include "app/main/ProgramWindows.h"

#include "app/calllog/CallLogWindow.h"
#include "app/phonebook/AddEntryDialog.h"
#include "app/phonebook/PhoneBookWindow.h"
#include "app/web/RemoteViewWindow.h"
#include "app/windows/AboutBox.h"
#include "app/windows/CallerPopup.h"
#include "app/windows/GeneralSetup.h"
#include "app/windows/UserDialogs.h"

ProgramWindows CreateProgramWindows(TForm1& form1, PageServer::Options serverOptions) {
    const std::string& folder = form1.Logic().ProgramFolder();
    ProgramWindows windows;
    windows.about = new TAboutBox(&form1);
    windows.callLog = new TForm4(folder, &form1);
    windows.phoneBook = new TForm5(folder, &form1);
    windows.remote =
        new TForm8(form1.Settings(), [&form1] { form1.BuildCallLogPage(); }, &form1, std::move(serverOptions));
    // Made after the phone book, which it is given.
    windows.addEntry = new TForm9(*windows.phoneBook, &form1);
    windows.general = new TGeneral(form1.Settings(), &form1);
    windows.popup = new TForm11(&form1);
    form1.AttachWindows(windows);
    // Each window's StartupMessage is an optional text; only those holding one are shown, call log
    // first.
    for (const auto* message : {&windows.callLog->StartupMessage(), &windows.phoneBook->StartupMessage()})
        if (*message) ui::ShowMessage(&form1, **message);
    return windows;
}
