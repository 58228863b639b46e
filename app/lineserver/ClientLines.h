#pragma once
// What a line-server client sends: text lines ending in LF (a CR before the
// LF is dropped), each at most kMaxClientLineBytes long without its end.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

inline constexpr std::size_t kMaxClientLineBytes = 1024;

// Cuts a client's byte stream into lines, whatever pieces it comes in.
class ClientLineReader {
public:
    // Hands each line completed by `bytes` to onLine (without CR LF). False
    // once a line has grown past the limit: the client is to be dropped and
    // the reader takes nothing more.
    bool Feed(std::string_view bytes, const std::function<void(std::string_view line)>& onLine);

private:
    std::string partial_;
    bool tooLong_ = false;
};

enum class ClientRequest {
    Ignore,   // a blank line, or anything the server does not act on
    Goodbye,  // "GOODBYE": the client leaves
    Message,  // "MSG: <text>": passed on to the other clients as it came
};
ClientRequest ClassifyClientLine(std::string_view line);
