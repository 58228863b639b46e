/*
 * Keeps call messages in a file of one message a line. SavePendingCalls joins the messages with
 * newlines, or removes the file when none are left. LoadPendingCalls splits the file back on
 * newlines. MarkReplayed adds a replayed member before the closing brace of a message that is to
 * be sent again.
 */
#include "app/integrations/mqtt/PendingCalls.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "app/files/FileIo.h"

namespace mqtt {

namespace {

// Put in place of the closing brace, and also used to recognise a message that is marked already,
// so marking twice changes nothing.
constexpr std::string_view kReplayed = ",\"replayed\":true}";

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

std::string PendingCallsPath(const std::string& programFolder) { return programFolder + "mqtt-pending.jsonl"; }

std::string MarkReplayed(std::string_view callJson) {
    // Text shorter than two bytes or not ending in '}' is returned unchanged. Example: {"a":1}
    // becomes {"a":1,"replayed":true}.
    if (EndsWith(callJson, kReplayed) || callJson.size() < 2 || callJson.back() != '}') return std::string(callJson);
    std::string marked(callJson.substr(0, callJson.size() - 1));
    // An empty object takes the member without a comma.
    if (marked == "{") return "{\"replayed\":true}";
    return marked + std::string(kReplayed);
}

std::vector<std::string> LoadPendingCalls(const std::string& path) {
    if (!PathExists(path)) return {};
    const std::string bytes = ReadFileBytes(path);
    std::vector<std::string> messages;
    std::size_t start = 0;
    while (start < bytes.size()) {
        std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) end = bytes.size();
        const std::string_view line(bytes.data() + start, end - start);
        // A line without both braces, such as a blank or truncated line, is dropped. A trailing
        // newline leaves no empty entry, because start then reaches the end.
        if (line.size() >= 2 && line.front() == '{' && line.back() == '}') messages.emplace_back(line);
        start = end + 1;
    }
    return messages;
}

void SavePendingCalls(const std::string& path, const std::vector<std::string>& messages) {
    if (messages.empty()) {
        // A missing file already means no pending calls, so ENOENT is not an error.
        if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
            throw std::system_error(errno, std::generic_category(), "cannot remove " + path);
        }
        return;
    }
    std::string bytes;
    for (const std::string& message : messages) bytes += message + "\n";
    WriteFileAtomically(path, bytes, FileAccess::OwnerOnly);
}

}  // namespace mqtt
