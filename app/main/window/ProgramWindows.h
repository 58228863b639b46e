#pragma once
// The program's windows after the main window, created in their start-up
// order: About box, call log (loads calls.log), phone book (loads or creates
// phonebook.log), remote viewing (starts the page server when enabled), add
// entry, General setup, caller pop-up. All are children of the main window
// and live as long as it does.
#include "app/main/window/MainWindow.h"

// Creates them as views over the main window's ProgramData, hands them to
// the main window, and then shows what start-up could not read, write or
// load.
ProgramWindows CreateProgramWindows(TForm1& form1);
