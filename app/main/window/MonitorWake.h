#pragma once

// Switches a monitor that is in power saving back on, so that an incoming
// call is seen: on an X11 display whose server has the DPMS extension
// enabled, the display is forced on. Under any other platform (Wayland,
// offscreen) or without DPMS it does nothing, and reports nothing. Needs a
// QGuiApplication; runs on its thread.
void WakeMonitor();
