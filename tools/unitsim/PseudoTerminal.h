#pragma once
// The emulator's end of the serial line: a pseudo-terminal whose slave the
// PC side opens as its serial device. The tests' pseudo-terminals are this
// one too, so that a test's far end behaves as the emulator's does.

#include <cstdint>
#include <span>
#include <string>

namespace unitsim {

class PseudoTerminal {
public:
    // How the line starts: raw, as the unit's serial line (bytes pass
    // unchanged both ways), or with the settings the system gave it (a
    // canonical terminal with echo), for a program that sets the line up
    // itself and is to put back what it found.
    enum class Line { Raw, AsOpened };

    // Opens the master, sets the line up and keeps a descriptor of the slave
    // open for the emulator's whole life, so that the PC closing and reopening
    // the slave never makes reads on the master fail. The master does not
    // block. Throws std::system_error naming the call that failed.
    explicit PseudoTerminal(Line line = Line::Raw);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    const std::string& SlavePath() const { return slavePath_; }
    int MasterFd() const { return master_; }
    int SlaveFd() const { return slave_; }

    // Writes all bytes to the PC, waiting while it reads. When the slave's
    // input queue stays full for a second (no one is reading the line) its
    // unread bytes are discarded once, as a line without a listener loses
    // them. False when the bytes were dropped.
    bool Write(std::span<const std::uint8_t> bytes);

    // Discards what was sent to the PC and not yet read by it.
    void DiscardUnread();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

}  // namespace unitsim
