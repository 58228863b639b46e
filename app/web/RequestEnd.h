#pragma once
#include <string_view>

// Whether the bytes that came after a request line, in the same read, are a
// whole header block that ends exactly where they end (with its empty line)
// and announces no body (no Content-Length or Transfer-Encoding header).
// Then the client has sent all it is going to send, and its connection can be
// closed without reading further: no byte is left unread, so the close sends
// no reset.
bool IsCompleteRequestWithoutBody(std::string_view afterLine);
