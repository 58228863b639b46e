#pragma once
// Which device a port name opens.
//
//   a name containing '/'   the path as it stands
//   "COMn" (n >= 1)         the entry "COMn" in the program's folder when there
//                           is one (normally a symbolic link to the real device
//                           or to the unit emulator's pseudo-terminal), else
//                           /dev/ttyS(n-1)
//   anything else           no device (empty result): the open fails
//
// "COM" is matched without regard to case, as the settings file may spell it
// either way; n is written without leading zeros.

#include <string>

std::string ResolvePortDevice(const std::string& name, const std::string& programFolder);
