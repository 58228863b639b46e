#pragma once
// The calls' "end" messages the broker had not confirmed when the program
// ended, kept in the program folder and sent at the next start. The file
// holds one message a line (UTF-8 JSON, as sent); callers' names and numbers
// are in it, so only its owner may read it. One copy of the program runs per
// folder, so the file has one writer.

#include <string>
#include <string_view>
#include <vector>

namespace mqtt {

// "<folder>mqtt-pending.jsonl"; the folder ends with '/'.
std::string PendingCallsPath(const std::string& programFolder);

// The call's JSON with "replayed":true added as its last member, so that a
// listener can tell a message sent again after a restart; a payload that is
// marked already is returned as it is.
std::string MarkReplayed(std::string_view callJson);

// The messages in the file, oldest first; none when there is no file. Lines
// that are not a JSON object are skipped. Throws std::system_error when the
// file exists but cannot be read.
std::vector<std::string> LoadPendingCalls(const std::string& path);

// Replaces the file with these messages, atomically and owner-only, or
// removes it when there are none. Throws std::system_error.
void SavePendingCalls(const std::string& path, const std::vector<std::string>& messages);

}  // namespace mqtt
