#pragma once
#include <cstdint>

// The owner of a SerialPort. SerialPort binds only to an owner whose name tag
// reads "PortHandler", which every object built through this constructor has.
//
// Threads: OnPortData runs on the port's reader thread; OnPortError runs on
// whichever thread met the problem (the owner's thread during open and close,
// otherwise the reader or the writer thread), always under the port's report
// lock. The port never calls OnPortInfo.
//
// A report is one of the fixed texts of SerialReports.h with, beside it, the
// errno of the system call that failed; 0 when no system call failed (a full
// write queue, a line that hung up, threads that did not end in time).
class PortHandler {
public:
    PortHandler();
    virtual ~PortHandler();

    PortHandler(const PortHandler&) = delete;
    PortHandler& operator=(const PortHandler&) = delete;

    // bytes are valid only during the call; count is 1..512.
    virtual void OnPortData(const std::uint8_t* bytes, std::uint32_t count) = 0;
    virtual void OnPortError(const char* text, int osError) = 0;
    virtual void OnPortInfo(const char* text) = 0;

    const char* NameTag() const { return nameTag_; }

protected:
    char nameTag_[24];
};
