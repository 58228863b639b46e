#include "app/windows/ProgramIcon.h"

namespace {
// The XPM files are C arrays; their names are fixed by the file.
#include "control/automation/icons/onhook32.xpm"
}  // namespace

QPixmap ProgramIcon() { return QPixmap(onhook32_xpm); }
