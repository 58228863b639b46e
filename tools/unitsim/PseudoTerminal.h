#pragma once
// The emulator's end of the serial line: a pseudo-terminal whose slave the
// PC side opens as its serial device.

#include <cstdint>
#include <span>
#include <string>

namespace unitsim {

class PseudoTerminal {
public:
    // Opens the master, sets the line raw and keeps a descriptor of the slave
    // open for the emulator's whole life, so that the PC closing and reopening
    // the slave never makes reads on the master fail. Throws
    // std::system_error naming the call that failed.
    PseudoTerminal();
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }

    // Writes all bytes to the PC. When the slave's input queue is full (no
    // one is reading the line) its unread bytes are discarded first, as a
    // line without a listener loses them. False when the bytes were dropped.
    bool Write(std::span<const std::uint8_t> bytes);

    // Discards what was sent to the PC and not yet read by it.
    void DiscardUnread();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace unitsim
