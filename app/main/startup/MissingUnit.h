#pragma once
// Why no caller-ID unit answers on a port, in words for the user: the device
// that was tried and the system's reason (no such device, no permission), or
// that the unit on it does not answer.
#include <string>

// `portName` is the settings' "COMn" (or a device path); a "COMn" entry in
// `programFolder` (with a trailing '/') is used when there is one, otherwise
// /dev/ttyS(n-1), as the control itself resolves the name.
std::string DescribeMissingUnit(const std::string& programFolder, const std::string& portName);

// Whether the device that `portName` stands for is there at all (a link to
// an unplugged adapter is not): trying to connect to a missing device only
// costs time.
bool PortDeviceExists(const std::string& programFolder, const std::string& portName);
