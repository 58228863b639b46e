/*
 * Splits a whole file's text into line views in one forward pass, cutting the text at its first
 * NUL and counting CR LF as a single break.
 */
#include "app/files/TextLines.h"

#include <cstring>

std::vector<std::string_view> SplitLines(std::string_view text) {
    if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
        text = text.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - text.data()));
    }
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        // A plain scan: find_first_of would look each byte up in the set.
        std::size_t end = start;
        while (end < text.size() && text[end] != '\r' && text[end] != '\n') ++end;
        if (end == text.size()) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        // Skipping the LF after a CR keeps CR LF from making an empty line: "a\r\nb" gives "a" and
        // "b".
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}
