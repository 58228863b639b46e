#include "control/serial/PortDeviceName.h"

#include <sys/stat.h>

#include <cctype>

namespace {

// The n of "COMn", or 0 when the name is not of that form.
unsigned long ComNumber(const std::string& name) {
    if (name.size() < 4 || name.size() > 13) {
        return 0;
    }
    for (std::size_t i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) {
            return 0;
        }
    }
    if (name[3] == '0') {
        return 0;
    }
    unsigned long number = 0;
    for (std::size_t i = 3; i < name.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(name[i])) == 0) {
            return 0;
        }
        number = number * 10 + static_cast<unsigned long>(name[i] - '0');
    }
    return number;
}

}  // namespace

std::string ResolvePortDevice(const std::string& name, const std::string& programFolder) {
    if (name.find('/') != std::string::npos) {
        return name;
    }
    const unsigned long number = ComNumber(name);
    if (number == 0) {
        return {};
    }
    if (!programFolder.empty()) {
        std::string entry = programFolder;
        if (entry.back() != '/') {
            entry += '/';
        }
        entry += "COM" + std::to_string(number);
        // lstat: a link whose target is gone still counts, so the open fails
        // visibly instead of silently reaching some other device.
        struct stat info {};
        if (::lstat(entry.c_str(), &info) == 0) {
            return entry;
        }
    }
    return "/dev/ttyS" + std::to_string(number - 1);
}
