/*
 * Walks the bytes after the request line one header line at a time. It accepts only a block that
 * ends with its empty line at the very end of the bytes and that names no body header; a header
 * line cut off by the read's end makes it false.
 */
#include "app/web/RequestEnd.h"

#include <algorithm>
#include <cctype>

namespace {

bool NameIs(std::string_view header, std::string_view name) {
    // The name must be followed directly by a colon, compared case-insensitively: "content-length:
    // 5" matches, "Content-Length : 5" does not.
    if (header.size() <= name.size() || header[name.size()] != ':') return false;
    return std::equal(name.begin(), name.end(), header.begin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

}  // namespace

bool IsCompleteRequestWithoutBody(std::string_view afterLine) {
    std::size_t pos = 0;
    while (pos < afterLine.size()) {
        const std::size_t lf = afterLine.find('\n', pos);
        if (lf == std::string_view::npos) return false;  // a header line still coming
        std::string_view line = afterLine.substr(pos, lf - pos);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        pos = lf + 1;
        // An empty line with bytes after it means a body or a further request has come, so the
        // request is not counted as complete.
        if (line.empty()) return pos == afterLine.size();  // the block's end, and nothing after it
        if (NameIs(line, "content-length") || NameIs(line, "transfer-encoding")) return false;
    }
    // Empty input, such as a request line read alone, is not complete.
    return false;
}
