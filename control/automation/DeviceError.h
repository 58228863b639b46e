#pragma once
// A report of the device link or its serial port as the control keeps it for
// a host that wants the reason behind a failure: the text exactly as it was
// posted, and beside it the errno of the system call that failed.

#include <string>

struct DeviceError {
    std::string text;  // Windows-1252, unchanged ("SetCommState", ">2<", "Command Timeout", ...)
    int osError = 0;   // 0 when no system call failed
};

// The report for a person: the text alone when there is no errno, otherwise
// "<text>: <the system's message> (errno <n>)", e.g.
// "SetCommState: Input/output error (errno 5)". Windows-1252, like the text.
std::string DescribeDeviceError(const DeviceError& error);
