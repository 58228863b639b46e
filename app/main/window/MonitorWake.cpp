#include "app/main/window/MonitorWake.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

// After Qt: the X11 headers define macros (None, Bool, Status) that Qt's own
// headers also use as names.
#include <X11/Xlib.h>
#include <X11/extensions/dpms.h>

void WakeMonitor() {
    if (qGuiApp == nullptr || QGuiApplication::platformName() != u"xcb") return;
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr) return;
    Display* const display = x11->display();
    if (display == nullptr) return;
    int eventBase = 0;
    int errorBase = 0;
    if (!DPMSQueryExtension(display, &eventBase, &errorBase) || !DPMSCapable(display)) return;
    // With DPMS disabled the server keeps the monitor on by itself, and
    // forcing a level would be refused with an X error.
    CARD16 level = 0;
    BOOL enabled = 0;
    if (!DPMSInfo(display, &level, &enabled) || !enabled) return;
    if (level != DPMSModeOn) {
        DPMSForceLevel(display, DPMSModeOn);
        XFlush(display);
    }
}
