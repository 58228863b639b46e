// The line server's texts: call lines, start-up lines, and what a client
// sends, cut into lines and told apart.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/lineserver/ClientLines.h"
#include "app/lineserver/LineProtocol.h"

namespace {

const LineCallTime kMorning{2026, 3, 7, 9, 5};

// One call with its line id, and the live and log lines expected for it.
struct CallLineCase {
    const char* what;
    LineCall call;
    const char* lineId;
    const char* live;
    const char* log;
};

// Both lines share one body. It starts with a kind prefix, CID, OUT or HUP, with LOG appended in
// the log form. DATE is MMDDYYYY and TIME is 24-hour HHMM, so 2025-12-31 23:59 gives 12312025 and
// 2359. Then come LINE, NMBR, MESG NONE and NAME, each value closed by '*'. A withheld number
// becomes PRIVATE and an unknown caller NO NAME. An unavailable number becomes OUT-OF-AREA, but
// its name is kept. A '*', CR or LF inside a value becomes one space each. Name bytes are read as
// Windows-1252 and written as UTF-8.
TEST(LineProtocol, CallLines) {
    const std::vector<CallLineCase> cases = {
        {"incoming", {LineCallKind::Incoming, kMorning, "0123456789", "Ann Smith"}, "-",
         "CID: *DATE*03072026*TIME*0905*LINE*-*NMBR*0123456789*MESG*NONE*NAME*Ann Smith*\n",
         "CIDLOG: *DATE*03072026*TIME*0905*LINE*-*NMBR*0123456789*MESG*NONE*NAME*Ann Smith*\n"},
        {"outgoing, afternoon, line id", {LineCallKind::Outgoing, {2025, 12, 31, 23, 59}, "555", "Bob"}, "Home",
         "OUT: *DATE*12312025*TIME*2359*LINE*Home*NMBR*555*MESG*NONE*NAME*Bob*\n",
         "OUTLOG: *DATE*12312025*TIME*2359*LINE*Home*NMBR*555*MESG*NONE*NAME*Bob*\n"},
        {"blocked", {LineCallKind::Blocked, kMorning, "0900111", "Spam Ltd"}, "-",
         "HUP: *DATE*03072026*TIME*0905*LINE*-*NMBR*0900111*MESG*NONE*NAME*Spam Ltd*\n",
         "HUPLOG: *DATE*03072026*TIME*0905*LINE*-*NMBR*0900111*MESG*NONE*NAME*Spam Ltd*\n"},
        {"withheld, nobody named", {LineCallKind::Incoming, kMorning, "Number Withheld", "Unknown Caller"}, "-",
         "CID: *DATE*03072026*TIME*0905*LINE*-*NMBR*PRIVATE*MESG*NONE*NAME*NO NAME*\n",
         "CIDLOG: *DATE*03072026*TIME*0905*LINE*-*NMBR*PRIVATE*MESG*NONE*NAME*NO NAME*\n"},
        {"unavailable", {LineCallKind::Incoming, kMorning, "Number Unavailable", "Name Unavailable"}, "-",
         "CID: *DATE*03072026*TIME*0905*LINE*-*NMBR*OUT-OF-AREA*MESG*NONE*NAME*Name Unavailable*\n",
         "CIDLOG: *DATE*03072026*TIME*0905*LINE*-*NMBR*OUT-OF-AREA*MESG*NONE*NAME*Name Unavailable*\n"},
        {"star and line ends inside values",
         {LineCallKind::Outgoing, kMorning, "*31#0123", "A*B\r\nC"}, "L*1",
         "OUT: *DATE*03072026*TIME*0905*LINE*L 1*NMBR* 31#0123*MESG*NONE*NAME*A B  C*\n",
         "OUTLOG: *DATE*03072026*TIME*0905*LINE*L 1*NMBR* 31#0123*MESG*NONE*NAME*A B  C*\n"},
        {"Windows-1252 text as UTF-8", {LineCallKind::Incoming, kMorning, "1", "Jos\xE9 M\x9Fller \x80"}, "-",
         "CID: *DATE*03072026*TIME*0905*LINE*-*NMBR*1*MESG*NONE*NAME*Jos\xC3\xA9 M\xC5\xB8ller \xE2\x82\xAC*\n",
         "CIDLOG: *DATE*03072026*TIME*0905*LINE*-*NMBR*1*MESG*NONE*NAME*Jos\xC3\xA9 M\xC5\xB8ller \xE2\x82\xAC*\n"},
        {"empty name", {LineCallKind::Incoming, {2026, 1, 1, 0, 0}, "1", ""}, "-",
         "CID: *DATE*01012026*TIME*0000*LINE*-*NMBR*1*MESG*NONE*NAME**\n",
         "CIDLOG: *DATE*01012026*TIME*0000*LINE*-*NMBR*1*MESG*NONE*NAME**\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LiveCallLine(c.call, c.lineId), c.live) << c.what;
        EXPECT_EQ(LogCallLine(c.call, c.lineId), c.log) << c.what;
    }
}

// The greeting carries the version passed in, and each CallLogEnd outcome has its own code from
// 250 to 253. 300 closes the start-up.
TEST(LineProtocol, StartupLines) {
    EXPECT_EQ(GreetingLines("V1.5h XP"), "200 Server: Brisa Ringlore V1.5h XP\n210 API: 1.0 Feature Set 1\n");
    EXPECT_EQ(CallLogEndLine(CallLogEnd::Sent), "250 End of call log\n");
    EXPECT_EQ(CallLogEndLine(CallLogEnd::NotSent), "251 Call log not sent\n");
    EXPECT_EQ(CallLogEndLine(CallLogEnd::Empty), "252 Call log empty\n");
    EXPECT_EQ(CallLogEndLine(CallLogEnd::NoLog), "253 No Call log\n");
    EXPECT_EQ(kStartupEndLine, "300 End of connection startup\n");
}

// Only the exact upper-case words match: no trimming, no other case, no longer forms.
TEST(LineProtocol, CallCellKinds) {
    EXPECT_EQ(KindOfCallCell("IN"), LineCallKind::Incoming);
    EXPECT_EQ(KindOfCallCell("OUT"), LineCallKind::Outgoing);
    EXPECT_EQ(KindOfCallCell("BLK"), LineCallKind::Blocked);
    for (const char* other : {"", "in", "IN ", "CALL", "OUTGOING"}) EXPECT_EQ(KindOfCallCell(other), std::nullopt) << other;
}

// Feeds the bytes in chunks of `piece`, the last possibly shorter, and collects each line the
// reader completes. Feeding stops at the first Feed that reports an overlong line, and *fits tells
// whether everything was taken.
std::vector<std::string> FeedInPieces(const std::string& bytes, std::size_t piece, bool* fits) {
    ClientLineReader reader;
    std::vector<std::string> lines;
    *fits = true;
    for (std::size_t i = 0; i < bytes.size() && *fits; i += piece) {
        *fits = reader.Feed(std::string_view(bytes).substr(i, piece), [&](std::string_view l) { lines.emplace_back(l); });
    }
    return lines;
}

struct ReaderCase {
    const char* what;
    std::string bytes;
    std::vector<std::string> lines;
    bool fits;
};

// A line ends at LF, and a CR just before it is dropped, while a lone CR stays. An unfinished tail
// is held back. kMaxClientLineBytes counts the text without its ending, so one byte more fails
// even before any LF arrives, yet lines completed earlier are still delivered. Whole, one-byte and
// seven-byte pieces must give the same result, so the reader keeps its state across calls.
TEST(ClientLines, CutIntoLinesWhateverThePieces) {
    const std::string longest(kMaxClientLineBytes, 'x');
    const std::vector<ReaderCase> cases = {
        {"LF and CR LF", "GOODBYE\nMSG: hi\r\n", {"GOODBYE", "MSG: hi"}, true},
        {"blank lines", "\n\r\n\n", {"", "", ""}, true},
        {"unfinished line waits", "MSG: a\nMSG: b", {"MSG: a"}, true},
        {"a CR inside stays", "a\rb\n", {"a\rb"}, true},
        {"longest line", longest + "\r\n", {longest}, true},
        {"one byte too long", longest + "y\n", {}, false},
        {"too long without an end", longest + "yy", {}, false},
        {"lines before a long one are kept", "MSG: a\n" + longest + "yz", {"MSG: a"}, false},
    };
    for (const auto& c : cases) {
        for (std::size_t piece : {c.bytes.size(), std::size_t{1}, std::size_t{7}}) {
            if (piece == 0) continue;
            bool fits = true;
            EXPECT_EQ(FeedInPieces(c.bytes, piece, &fits), c.lines) << c.what << ", pieces of " << piece;
            EXPECT_EQ(fits, c.fits) << c.what << ", pieces of " << piece;
        }
    }
}

// Once a line has run over, the reader stays refused: a later well-formed line is neither
// delivered nor accepted.
TEST(ClientLines, NothingMoreAfterALineTooLong) {
    ClientLineReader reader;
    int lines = 0;
    EXPECT_FALSE(reader.Feed(std::string(kMaxClientLineBytes + 2, 'x'), [&](std::string_view) { ++lines; }));
    EXPECT_FALSE(reader.Feed("GOODBYE\n", [&](std::string_view) { ++lines; }));
    EXPECT_EQ(lines, 0);
}

// Only two kinds of line are acted on: "GOODBYE", also with a trailing space, and lines beginning
// "MSG:", even with nothing after. Matching is case-sensitive and starts at the first character.
// Any other command is ignored.
TEST(ClientLines, WhatTheServerActsOn) {
    const std::vector<std::pair<const char*, ClientRequest>> cases = {
        {"", ClientRequest::Ignore},
        {"   ", ClientRequest::Ignore},
        {"GOODBYE", ClientRequest::Goodbye},
        {"GOODBYE ", ClientRequest::Goodbye},
        {"goodbye", ClientRequest::Ignore},
        {"GOODBYE NOW", ClientRequest::Ignore},
        {"MSG: hello there", ClientRequest::Message},
        {"MSG:", ClientRequest::Message},
        {" MSG: x", ClientRequest::Ignore},
        {"REQ: DIAL 123", ClientRequest::Ignore},
        {"CID: *DATE*01012026*", ClientRequest::Ignore},
    };
    for (const auto& [line, request] : cases) EXPECT_EQ(ClassifyClientLine(line), request) << '"' << line << '"';
}

}  // namespace
