/*
 * Turns a settings port name into the device it stands for and explains, in words for the user,
 * why no unit answered there. DevicePath takes a name containing '/' as a path as given; it maps
 * "COMn" to the program folder's COMn entry when lstat finds one, and otherwise to /dev/ttyS(n-1).
 * Both public functions resolve through DevicePath, so they name the same device.
 * DescribeMissingUnit checks stat, then read and write access, and only then blames the unit;
 * PortDeviceExists only asks whether stat succeeds.
 */
#include "app/main/startup/MissingUnit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

// The device a port name stands for; empty when the name is neither a path
// nor "COMn" with n >= 1.
std::string DevicePath(const std::string& programFolder, const std::string& portName) {
    if (portName.find('/') != std::string::npos) return portName;
    // The length range allows "COM" plus one to ten digits, and a first digit of '0' rejects
    // "COM0" and leading zeros. So number is at least 1, and number - 1 below cannot wrap.
    if (portName.size() < 4 || portName.size() > 13 || portName[3] == '0') return {};
    unsigned long number = 0;
    for (std::size_t i = 0; i < portName.size(); ++i) {
        const auto c = static_cast<unsigned char>(portName[i]);
        if (i < 3 && std::toupper(c) != static_cast<unsigned char>("COM"[i])) return {};
        if (i >= 3 && std::isdigit(c) == 0) return {};
        if (i >= 3) number = number * 10 + (c - '0');
    }
    const std::string entry = programFolder + "COM" + std::to_string(number);
    struct stat info {};
    // lstat rather than stat, so a link to an unplugged adapter still counts as the entry.
    // Example: "com3" gives programFolder + "COM3" when that entry exists, otherwise /dev/ttyS2.
    if (::lstat(entry.c_str(), &info) == 0) return entry;
    return "/dev/ttyS" + std::to_string(number - 1);
}

}  // namespace

std::string DescribeMissingUnit(const std::string& programFolder, const std::string& portName) {
    const std::string path = DevicePath(programFolder, portName);
    if (path.empty()) return "\"" + portName + "\" is not a port name";
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // errno is saved here because the readlink below may change it.
        const int err = errno;
        std::string shown = path;
        char target[4096];
        // readlink fails on anything that is not a link, so only links show their target, e.g.
        // ".../COM3 -> /dev/ttyUSB0: No such file or directory". The result is not
        // null-terminated, so n gives the length.
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
        if (n > 0) shown += " -> " + std::string(target, static_cast<std::size_t>(n));
        return shown + ": " + std::strerror(err);
    }
    if (::access(path.c_str(), R_OK | W_OK) != 0) return path + ": " + std::strerror(errno);
    return "the unit on " + path + " does not answer";
}

bool PortDeviceExists(const std::string& programFolder, const std::string& portName) {
    const std::string path = DevicePath(programFolder, portName);
    struct stat info {};
    // The empty check comes first, so an unusable name never reaches stat.
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}
