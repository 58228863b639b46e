#include "app/web/CallLogPage.h"

#include <array>
#include <utility>

#include "app/web/PageResponse.h"

namespace {

constexpr std::array kHead = {
    "<html>",
    "<head>",
    "<META HTTP-EQUIV=\"Pragma\" CONTENT=\"no-cache\">",
    "<META HTTP-EQUIV=\"Expires\" CONTENT=\"-1\">",
    "",
};

// The script's third line, "var limit=\"N:00\"", is written separately.
constexpr std::array kScriptStart = {
    "<script>",
    "<!--",
};

constexpr std::array kScriptRest = {
    "if (document.images){",
    "var parselimit=limit.split(\":\")",
    "parselimit=parselimit[0]*60+parselimit[1]*1",
    "}",
    "function beginrefresh(){",
    "if (!document.images)",
    "return",
    "if (parselimit==1)",
    "window.location.reload()",
    "else{",
    "parselimit-=1",
    "curmin=Math.floor(parselimit/60)",
    "cursec=parselimit%60",
    "if (curmin!=0)",
    "curtime=curmin+\" minutes and \"+cursec+\" seconds left until page refresh.\"",
    "else",
    "curtime=cursec+\" seconds left until page refresh.\"",
    "window.status=curtime",
    "setTimeout(\"beginrefresh()\",1000)",
    "}",
    "}",
    "window.onload=beginrefresh",
    "//-->",
    "</script>",
};

// Title and heading; the update-time line follows them.
constexpr std::array kTitle = {
    "<title>Brisa Ringlore XP Call Log</title>",
    "</head>",
    "<body>",
    "<p align=\"center\"><font size=\"4\">Brisa Ringlore XP Call Log.</font></p>",
};

constexpr std::array kTableHead = {
    "<table border=\"0\" width=\"100%\">",
    "<tr>",
    "<td width=\"20%\" bordercolor=\"#000000\" bgcolor=\"#0000FF\">",
    "<p align=\"center\"><font color=\"#FFFFFF\"><b>Date</b></font></td>",
    "<td width=\"10%\" bordercolor=\"#000000\" bgcolor=\"#0000FF\">",
    "<p align=\"center\"><font color=\"#FFFFFF\"><b>Time</b></font></td>",
    "<td width=\"10%\" bordercolor=\"#000000\" bgcolor=\"#0000FF\">",
    "<p align=\"center\"><b><font color=\"#FFFFFF\">Call</font></b></td>",
    "<td width=\"20%\" bordercolor=\"#000000\" bgcolor=\"#0000FF\">",
    "<p align=\"center\"><b><font color=\"#FFFFFF\">Number</font></b></td>",
    "<td width=\"20%\" bordercolor=\"#000000\" bgcolor=\"#0000FF\">",
    "<p align=\"center\"><b><font color=\"#FFFFFF\">Name</font></b></td>",
    "<td width=\"20%\" bordercolor=\"#000000\" bgcolor=\"#0000FF\">",
    "<p align=\"center\"><b><font color=\"#FFFFFF\">Duration</font></b></td>",
    "</tr>",
};

constexpr std::array kEnd = {
    "</table>",
    "</body>",
    "</html>",
};

// The columns a row block shows, with the width of each cell; the company
// (column 5) is left out.
struct RowCell {
    std::size_t column;
    const char* open;
};
constexpr std::array<RowCell, 6> kRowCells = {{
    {0, "<td width=\"20%\" align=\"center\">"},
    {1, "<td width=\"10%\" align=\"center\">"},
    {2, "<td width=\"10%\" align=\"center\">"},
    {3, "<td width=\"20%\" align=\"center\">"},
    {4, "<td width=\"20%\" align=\"center\">"},
    {6, "<td width=\"20%\" align=\"center\">"},
}};

// The page is written through a sink: Put adds bytes to the current line,
// PutEscaped adds a cell's text HTML-escaped, EndLine ends the line. One
// writer serves the page as lines, the count of its bytes and its bytes.
template <typename Sink, std::size_t N>
void PutLines(Sink& sink, const std::array<const char*, N>& block) {
    for (const char* line : block) {
        sink.Put(line);
        sink.EndLine();
    }
}

template <typename Sink>
void WritePage(const CallLogPageContent& content, Sink& sink) {
    PutLines(sink, kHead);
    if (content.refreshScript) {
        PutLines(sink, kScriptStart);
        sink.Put("var limit=\"");
        sink.Put(std::to_string(content.refreshMinutes));
        sink.Put(":00\"");
        sink.EndLine();
        PutLines(sink, kScriptRest);
    }
    PutLines(sink, kTitle);
    sink.Put("<p align=\"center\"><font size=\"4\">Last Server Update Time: ");
    sink.PutEscaped(content.updateTime);
    sink.Put("</font></p>");
    sink.EndLine();
    PutLines(sink, kTableHead);
    for (const CallGridRow& row : content.rows) {
        sink.Put("<tr>");
        sink.EndLine();
        for (const RowCell& cell : kRowCells) {
            sink.Put(cell.open);
            if (cell.column < row.size()) sink.PutEscaped(row[cell.column]);
            sink.Put("</td>");
            sink.EndLine();
        }
        sink.Put("</tr>");
        sink.EndLine();
    }
    PutLines(sink, kEnd);
}

// What a character becomes in the page, or nothing when it stays as it is.
std::string_view EscapeOf(char c) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&quot;";
        default: return {};
    }
}

// The page as lines without line ends.
struct LinesSink {
    std::vector<std::string> lines;
    std::string line;
    void Put(std::string_view text) { line.append(text); }
    void PutEscaped(std::string_view text) { line.append(HtmlEscape(text)); }
    void EndLine() { lines.push_back(std::exchange(line, std::string())); }
};

// The number of bytes the page takes, each line with CR LF.
struct SizeSink {
    std::size_t size = 0;
    void Put(std::string_view text) { size += text.size(); }
    void PutEscaped(std::string_view text) {
        size += text.size();
        for (const char c : text) size += EscapeOf(c).empty() ? 0 : EscapeOf(c).size() - 1;
    }
    void EndLine() { size += 2; }
};

// The page's bytes, each line with CR LF, appended to `out`.
struct BytesSink {
    std::string& out;
    void Put(std::string_view text) { out.append(text); }
    void PutEscaped(std::string_view text) {
        std::size_t plain = 0;
        for (std::size_t i = 0; i < text.size(); ++i) {
            const std::string_view escape = EscapeOf(text[i]);
            if (escape.empty()) continue;
            out.append(text.substr(plain, i - plain)).append(escape);
            plain = i + 1;
        }
        out.append(text.substr(plain));
    }
    void EndLine() { out.append("\r\n"); }
};

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    BytesSink{out}.PutEscaped(text);
    return out;
}

std::vector<std::string> BuildCallLogPageLines(const CallLogPageContent& content) {
    LinesSink sink;
    sink.lines.reserve(kHead.size() + 28 + kTitle.size() + 1 + kTableHead.size() + 8 * content.rows.size() +
                       kEnd.size());
    WritePage(content, sink);
    return std::move(sink.lines);
}

std::string BuildCallLogPageResponse(const CallLogPageContent& content) {
    // The size first, so that the header can name it and the response is
    // made in one string of its exact size: a rebuild at every call then
    // leaves no trail of small line strings behind in the heap.
    SizeSink size;
    WritePage(content, size);
    std::string response = PageResponseHeader(size.size);
    response.reserve(response.size() + size.size);
    BytesSink bytes{response};
    WritePage(content, bytes);
    return response;
}
