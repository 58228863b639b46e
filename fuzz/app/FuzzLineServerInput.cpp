// What a line-server client may send, in pieces of any sizes: the lines cut
// from it are the same whatever the pieces, none is longer than the limit or
// holds a line end, and a line passed on as a message is one line. The same
// bytes as a caller's number and name still make one call line.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "app/lineserver/ClientLines.h"
#include "app/lineserver/LineProtocol.h"

namespace {

struct Cut {
    std::vector<std::string> lines;
    bool fits = true;
};

Cut CutInPieces(std::string_view bytes, std::size_t piece) {
    ClientLineReader reader;
    Cut cut;
    while (!bytes.empty() && cut.fits) {
        const std::string_view part = bytes.substr(0, piece);
        cut.fits = reader.Feed(part, [&](std::string_view line) { cut.lines.emplace_back(line); });
        bytes.remove_prefix(part.size());
    }
    return cut;
}

std::size_t Count(std::string_view text, char c) {
    std::size_t n = 0;
    for (char x : text) n += x == c ? 1 : 0;
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t piece = data[0] % 17 + 1;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    const Cut whole = CutInPieces(bytes, bytes.size() + 1);
    const Cut pieces = CutInPieces(bytes, piece);
    if (whole.lines != pieces.lines || whole.fits != pieces.fits) std::abort();
    for (const std::string& line : whole.lines) {
        if (line.size() > kMaxClientLineBytes || line.find('\n') != std::string::npos) std::abort();
        const ClientRequest request = ClassifyClientLine(line);
        if (request == ClientRequest::Message && line.rfind("MSG:", 0) != 0) std::abort();
    }

    const std::size_t half = bytes.size() / 2;
    const LineCall call{LineCallKind::Incoming, {2026, 1, 2, 3, 4}, std::string(bytes.substr(0, half)),
                        std::string(bytes.substr(half))};
    const std::string line = LiveCallLine(call, bytes.substr(0, 3));
    const std::string plain = LiveCallLine({LineCallKind::Incoming, {2026, 1, 2, 3, 4}, "1", "A"}, "-");
    if (Count(line, '\n') != 1 || line.back() != '\n' || Count(line, '*') != Count(plain, '*')) std::abort();
    return 0;
}
