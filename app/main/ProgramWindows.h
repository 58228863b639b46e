#pragma once
// The program's windows after the main window, created in their start-up
// order: About box, call log (loads calls.log), phone book (loads or creates
// phonebook.log), remote viewing (starts the page server when enabled), add
// entry, General setup, caller pop-up. All are children of the main window
// and live as long as it does.
#include "app/main/MainWindow.h"
#include "app/web/PageServer.h"

// Creates them, hands them to the main window, and shows what they could not
// read or write while they were created. The page server listens as
// `serverOptions` say (port 8079 by default).
ProgramWindows CreateProgramWindows(TForm1& form1, PageServer::Options serverOptions = {});
