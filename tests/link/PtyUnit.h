#pragma once
// The unit's end of a pseudo-terminal: the link opens the slave by its path,
// the test reads and writes the master, raw, as the caller-ID unit would.

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tests/support/Terminal.h"

class PtyUnit {
public:
    PtyUnit() {
        if (pty_.Ok()) testsupport::MakeRaw(pty_.Master());
    }

    bool Ok() const { return pty_.Ok(); }
    const char* SlavePath() const { return pty_.SlavePath().c_str(); }

    // False when the master could not take all the bytes.
    bool Write(const std::vector<std::uint8_t>& bytes) const {
        try {
            testsupport::WriteAll(pty_.Master(), bytes);
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }

    // Reads exactly `count` bytes, or what came before the time limit.
    std::vector<std::uint8_t> Read(std::size_t count,
                                   std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
        return testsupport::ReadBytes(pty_.Master(), count, limit);
    }

private:
    testsupport::PtyPair pty_;
};
