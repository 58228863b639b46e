// Feeds the emulator's engine arbitrary PC bytes, command lines and passing
// time, in an order chosen by the input. Nothing it is fed may crash it, and
// every checksummed frame it sends must still sum to 0 modulo 256.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/unitsim/UnitEngine.h"

using namespace unitsim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bool rawSent = false;
    UnitEngine engine({
        .send = [&](std::span<const std::uint8_t> bytes) {
            // Replies, the trailer byte, notices (ESC, code) and raw bytes carry no checksum.
            const bool notice = bytes.size() == 2 && bytes[0] == ESC;
            if (bytes.size() > 2 && !notice && !rawSent && !SumsToZero(bytes)) std::abort();
        },
        .log = [](std::string_view) {},
        .localTime = [] { return LocalDateTime{3, 15, 14, 5}; },
        .replyMissing = {},
    });
    SimTime now{};
    std::size_t i = 0;
    while (i + 1 < size) {
        const std::uint8_t op = data[i];
        const std::uint8_t arg = data[i + 1];
        i += 2;
        switch (op % 3) {
            case 0: {  // PC bytes
                const std::size_t n = std::min<std::size_t>(arg % 64, size - i);
                engine.Receive(std::span(data + i, n), now);
                i += n;
                break;
            }
            case 1:  // time passes
                now += std::chrono::milliseconds(arg * 8);
                engine.Advance(now);
                break;
            case 2: {  // one command line, up to a newline
                std::string line;
                while (i < size && data[i] != '\n' && line.size() < 300) line += static_cast<char>(data[i++]);
                if (i < size) ++i;
                if (line.find("raw") != std::string::npos) rawSent = true;
                (void)engine.Run(line, now);
                break;
            }
        }
    }
    return 0;
}
