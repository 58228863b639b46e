#pragma once
// The text lines the caller-ID line server sends. Every line ends in LF and
// is UTF-8; call lines carry their fields as *LABEL*value* pairs. The
// program's texts are Windows-1252 and are converted here.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

enum class LineCallKind { Incoming, Outgoing, Blocked };

// A local date and time to the minute.
struct LineCallTime {
    int year = 0;
    int month = 0;  // 1 to 12
    int day = 0;
    int hour = 0;  // 0 to 23
    int minute = 0;
    bool operator==(const LineCallTime&) const = default;
};

// One call as a row holds it; texts are Windows-1252.
struct LineCall {
    LineCallKind kind = LineCallKind::Incoming;
    LineCallTime time;
    std::string number;
    std::string name;
    bool operator==(const LineCall&) const = default;
};

// The program's version as the server names it at connect.
inline constexpr std::string_view kLineServerVersion = "V1.5h XP";

// The kind of a row's CALL cell: "IN", "OUT" or "BLK"; nothing otherwise.
std::optional<LineCallKind> KindOfCallCell(std::string_view call);

// A call as it happens: "CID: ", "OUT: " or "HUP: " and the fields
// DATE (mmddyyyy), TIME (hhmm, 24-hour), LINE, NMBR, MESG (NONE) and NAME. A
// withheld number is sent as "PRIVATE", an unavailable one as "OUT-OF-AREA",
// the name "Unknown Caller" as "NO NAME". A '*' inside a value is sent as a
// space, and so are CR, LF and NUL, which would end or cut the line.
std::string LiveCallLine(const LineCall& call, std::string_view lineId);
// The same fields for a call of the call log: "CIDLOG: ", "OUTLOG: ", "HUPLOG: ".
std::string LogCallLine(const LineCall& call, std::string_view lineId);

// The first two lines a client is sent: the server's name and version, then
// the protocol's version.
std::string GreetingLines(std::string_view version);

// How the call log part of the start-up ended.
enum class CallLogEnd {
    Sent,     // "250 End of call log"
    NotSent,  // "251 Call log not sent": the server sends no calls at connect
    Empty,    // "252 Call log empty"
    NoLog,    // "253 No Call log": there is no calls.log
};
std::string CallLogEndLine(CallLogEnd end);

// The last line of the start-up.
inline constexpr std::string_view kStartupEndLine = "300 End of connection startup\n";
