#pragma once
// Pseudo-terminals and raw terminal reads and writes for tests that play the
// far end of a serial line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/unitsim/PseudoTerminal.h"

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::chrono::milliseconds kTerminalWait = std::chrono::seconds(5);

// A pseudo-terminal pair: the code under test opens the slave by its path,
// the test works the master. It is the unit emulator's pseudo-terminal, so
// the pair holds a descriptor of the slave (the master never sees a hang-up
// between the opens of the code under test) and its master does not block.
// Both ends are closed with the object.
class PtyPair {
public:
    using Line = unitsim::PseudoTerminal::Line;

    // Line::Raw, as a unit's serial line, unless the test looks at how the
    // code under test sets the line up and puts it back.
    explicit PtyPair(Line line = Line::Raw);
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // False when no pseudo-terminal could be opened.
    bool Ok() const { return pty_.has_value(); }
    const std::string& SlavePath() const { return slavePath_; }
    // -1 once the pair has hung up (or never opened).
    int Master() const { return pty_ ? pty_->MasterFd() : -1; }
    int Slave() const { return pty_ ? pty_->SlaveFd() : -1; }

    // Writes all the bytes to the master, waiting while its buffer is full;
    // false when the limit passes first or the master fails.
    bool Write(const Bytes& bytes, std::chrono::milliseconds limit = kTerminalWait) const;
    bool Write(std::string_view bytes, std::chrono::milliseconds limit = kTerminalWait) const;
    // Reads from the master until count bytes have come, or what came before
    // the limit passed or the master failed.
    Bytes Read(std::size_t count, std::chrono::milliseconds limit = kTerminalWait) const;
    std::string ReadText(std::size_t count, std::chrono::milliseconds limit = kTerminalWait) const;

    // Closes both ends the pair holds: whoever has the slave open sees the
    // line hang up.
    void HangUp() { pty_.reset(); }

private:
    std::optional<unitsim::PseudoTerminal> pty_;
    std::string slavePath_;
};

// Opens a terminal device for reading and writing, raw, as a PC program
// would; a negative value when it cannot be opened.
int OpenRaw(const std::string& path);
// Writes all the bytes; throws when the descriptor fails.
void WriteAll(int fd, const Bytes& bytes);
// Reads exactly count bytes, or fewer when the time runs out or the
// descriptor fails.
Bytes ReadBytes(int fd, std::size_t count, std::chrono::milliseconds timeout = kTerminalWait);

}  // namespace testsupport
