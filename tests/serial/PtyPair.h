#pragma once
// A pseudo-terminal for serial tests: the slave stands in for the port, the
// test talks to it through the master, which does not block.

#include <string>

#include "tests/support/Terminal.h"

class PtyPair {
public:
    PtyPair();

    bool ok() const { return pty_.Ok(); }
    const std::string& SlavePath() const { return pty_.SlavePath(); }
    int Slave() const { return pty_.Slave(); }

    // Writes all the bytes, waiting while the master's buffer is full.
    void Send(const std::string& bytes);
    // Reads from the master until count bytes have come or ms have passed.
    std::string Receive(std::size_t count, int ms);
    void CloseMaster() { pty_.CloseMaster(); }

private:
    testsupport::PtyPair pty_;
};
