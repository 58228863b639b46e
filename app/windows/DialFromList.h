#pragma once
// "&Dial…" on a row of a list (the live grid, the call log, the phone book):
// the digits the unit will dial are shown for the user to confirm, then they
// are dialled; a number that cannot be dialled now is answered with a box
// saying why.
#include <string>

class ProgramDialler;
class QAction;
class QWidget;

namespace ui {

// The item for a grid's context menu (the grid shows its actions as its
// menu), named "DialAction"; the window connects it.
QAction* AddDialAction(QWidget* grid);

// Asks the user to confirm the digits of `number` (a list's number cell,
// Windows-1252), then dials them; says why when it cannot.
void DialFromList(QWidget* parent, ProgramDialler& dialler, const std::string& number);

}  // namespace ui
