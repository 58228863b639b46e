#pragma once
// Pseudo-terminals and raw terminal reads and writes for tests that play the
// far end of a serial line.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// A pseudo-terminal pair: the code under test opens the slave by its path,
// the test works the master. Both ends are closed with the object.
class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // False when no pseudo-terminal could be opened.
    bool Ok() const { return master_ >= 0; }
    int Master() const { return master_; }
    int Slave() const { return slave_; }
    const std::string& SlavePath() const { return slavePath_; }
    void CloseMaster();

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
};

// Puts a terminal into raw mode: bytes pass unchanged in both directions.
void MakeRaw(int fd);
// Opens a terminal device for reading and writing, raw, as a PC program
// would; a negative value when it cannot be opened.
int OpenRaw(const std::string& path);
// Writes all the bytes; throws when the descriptor fails.
void WriteAll(int fd, const Bytes& bytes);
// Reads exactly count bytes, or fewer when the time runs out or the
// descriptor fails.
Bytes ReadBytes(int fd, std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5));

}  // namespace testsupport
