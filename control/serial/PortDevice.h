#pragma once
// The serial device while the port holds it: its descriptor, the attributes
// to put back at the close and the control lines the open set.
//
// The owner's thread opens it before the threads start. From then on the
// owner's ApplySettings and the close (on whichever thread closes the port)
// use it under the lock, so that a thread closing the port after a fatal
// problem never closes the descriptor under the owner. The threads take the
// descriptor when they start; it stays open until both have ended.

#include <termios.h>

#include <atomic>
#include <mutex>
#include <string>

#include "control/serial/LineSettings.h"
#include "control/serial/SerialReports.h"

class OwnerGate;
class SerialPlatform;

class PortDevice {
public:
    PortDevice(SerialPlatform& platform, OwnerGate& gate) : platform_(platform), gate_(gate) {}

    PortDevice(const PortDevice&) = delete;
    PortDevice& operator=(const PortDevice&) = delete;

    // The descriptor, or -1 when no device is held.
    int Descriptor() const;

    // Opens the device at path for exclusive use and saves its attributes;
    // false (reported) when it cannot be had.
    bool Open(const std::string& path);
    // Raises DTR and drops RTS, as every open does; kept and asserted again
    // after every change of the attributes, since some drivers reset them.
    void SetOpeningLines();
    // Writes the settings into the device's attributes and reads back what
    // the driver took; nothing when no device is held.
    void Apply(const LineSettings& settings);
    // The close: drops DTR, puts the saved attributes back and discards what
    // is queued either way; closes the descriptor only when closeNow (when a
    // thread could not be waited for, whoever lets go of the port last does).
    void Release(bool closeNow);
    // Closes a descriptor still held when the port's state ends.
    void CloseLeftOver();

    // Devices without modem lines (pseudo-terminals, some adapters) are
    // found out on the first modem-line call and left alone from then on.
    bool HasModemLines() const { return hasModemLines_.load(); }
    void LacksModemLines() { hasModemLines_ = false; }

private:
    void SetControlLine(int line, bool raise, SerialReport failure);
    void CloseLocked();
    void Report(SerialReport report, int osError = 0);

    SerialPlatform& platform_;
    OwnerGate& gate_;

    mutable std::mutex mutex_;
    int fd_ = -1;
    termios savedAttributes_{};
    bool attributesSaved_ = false;
    bool dtrSet_ = false;
    bool rtsSet_ = false;
    bool linesSet_ = false;
    std::atomic<bool> hasModemLines_{true};
};
