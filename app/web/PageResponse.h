#pragma once
// The bytes a browser receives for the page: an HTTP/1.0 status line and
// headers, then every page line followed by CR LF.

#include <cstddef>
#include <string>
#include <vector>

// The header block names the page's length and its code page
// (windows-1252), forbids caching and announces that the connection closes.
std::string PageResponseBytes(const std::vector<std::string>& lines);
// The header block alone, for a body of `bodySize` bytes.
std::string PageResponseHeader(std::size_t bodySize);
