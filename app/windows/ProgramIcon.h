#pragma once
#include <QPixmap>

// The program's icon (the handset on its cradle), drawn like the control's
// icons; used by the main window's panel, the window icon and the About box.
QPixmap ProgramIcon();
