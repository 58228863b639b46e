#pragma once
// A PortHandler that records what its SerialPort hands it, for tests of the
// serial layer and of anything that drives a SerialPort.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "control/serial/PortHandler.h"

class RecordingPortHandler : public PortHandler {
public:
    void OnPortData(const std::uint8_t* bytes, std::uint32_t count) override;
    void OnPortError(const char* text, int osError) override;
    void OnPortInfo(const char* text) override;

    std::string Data();
    std::vector<std::uint32_t> Chunks();
    std::vector<std::string> Errors();
    std::vector<int> OsErrors();  // the errno beside each of Errors()

    bool WaitForData(std::size_t bytes, int ms);
    bool WaitForErrors(std::size_t count, int ms);

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::string data_;
    std::vector<std::uint32_t> chunks_;
    std::vector<std::string> errors_;
    std::vector<int> osErrors_;
};
