#pragma once
// A pseudo-terminal for serial tests: the slave stands in for the port, the
// test talks to it through the master.

#include <string>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();

    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    const std::string& SlavePath() const { return slavePath_; }
    int Slave() const { return slave_; }

    void Send(const std::string& bytes);
    // Reads from the master until count bytes have come or ms have passed.
    std::string Receive(std::size_t count, int ms);
    void CloseMaster();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};
