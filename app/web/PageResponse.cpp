/*
 * Builds the page's whole HTTP response in one string: the header block, whose Content-Length is
 * worked out first, then every line followed by CR LF.
 */
#include "app/web/PageResponse.h"

std::string PageResponseHeader(std::size_t bodySize) {
    return "HTTP/1.0 200 OK\r\n"
           "Content-Type: text/html; charset=windows-1252\r\n"
           "Content-Length: " + std::to_string(bodySize) + "\r\n"
           "Cache-Control: no-cache\r\n"
           "Connection: close\r\n"
           "\r\n";
}

std::string PageResponseBytes(const std::vector<std::string>& lines) {
    std::size_t bodySize = 0;
    // Each line adds two bytes for its CR LF. For example, the lines "ab" and "" make a body of 4
    // + 2 = 6 bytes.
    for (const std::string& line : lines) bodySize += line.size() + 2;

    std::string bytes = PageResponseHeader(bodySize);
    bytes.reserve(bytes.size() + bodySize);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}
