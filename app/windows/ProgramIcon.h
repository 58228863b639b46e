#pragma once
#include <QPixmap>

// The program's icon: the caller-ID unit, a small box with its display
// showing a number. Used by the main window's panel, the window icon and the
// About box.
QPixmap ProgramIcon();
