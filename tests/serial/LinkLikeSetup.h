/*
 * Gives a SerialPort the fixed settings used by the device link, so tests open the pty or device
 * the same way: 4800 baud, eight data bits, handshake limits, event mask and timeouts.
 */
#pragma once
// Gives a SerialPort the settings the device link uses.

#include <string>

#include "control/serial/SerialPort.h"

inline void ConfigureLikeLink(SerialPort& port, const std::string& name) {
    port.SetPortName(name.c_str());
    port.SetBaudRate(4800);
    port.SetByteSize(8);
    port.SetParity(0);
    port.SetStopBits(0);
    port.SetDtrControl(2);
    port.SetRtsControl(0);
    port.SetXonChar(0x11);
    port.SetXoffChar(0x13);
    port.SetXonLimit(256);
    port.SetXoffLimit(768);
    port.SetEventChar(10);
    port.SetEventMask(0x1F9);
    port.SetTimeouts(1, 0, 0, 0, 0);
}
