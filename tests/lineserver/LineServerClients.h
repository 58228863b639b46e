#pragma once
// What the line server's tests share: a server on a free port that lets in
// loopback, and the start-up block a client expects.

#include <string>
#include <vector>

#include "app/lineserver/LineProtocol.h"
#include "app/lineserver/LineServer.h"

namespace linetest {

inline LineServerSettings LoopbackSettings(const std::string& allowFrom = "127.0.0.0/8, ::1") {
    LineServerSettings settings;
    settings.enabled = true;
    settings.port = 0;  // a free port
    settings.allowFrom = allowFrom;
    return settings;
}

// The start-up lines with the given call-log lines and the line ending them.
inline std::string StartupBlock(const std::vector<std::string>& logLines, CallLogEnd end) {
    std::string block = GreetingLines(kLineServerVersion);
    for (const auto& line : logLines) block += line;
    return block + CallLogEndLine(end) + std::string(kStartupEndLine);
}

inline LineCall SampleCall(int i, LineCallKind kind = LineCallKind::Incoming) {
    return {kind, {2026, 3, 7, (i / 60) % 24, i % 60}, "0123" + std::to_string(i), "Caller " + std::to_string(i)};
}

}  // namespace linetest
