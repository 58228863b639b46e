#include "app/web/CallLogPage.h"

#include <array>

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

template <std::size_t N>
void Append(std::vector<std::string>& lines, const std::array<const char*, N>& block) {
    lines.insert(lines.end(), block.begin(), block.end());
}

}  // namespace

std::string HtmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c; break;
        }
    }
    return out;
}

std::vector<std::string> BuildCallLogPageLines(const CallLogPageContent& content) {
    std::vector<std::string> lines;
    lines.reserve(kHead.size() + 28 + kTitle.size() + 1 + kTableHead.size() + 8 * content.rows.size() +
                  kEnd.size());
    Append(lines, kHead);
    if (content.refreshScript) {
        Append(lines, kScriptStart);
        lines.push_back("var limit=\"" + std::to_string(content.refreshMinutes) + ":00\"");
        Append(lines, kScriptRest);
    }
    Append(lines, kTitle);
    lines.push_back("<p align=\"center\"><font size=\"4\">Last Server Update Time: " + HtmlEscape(content.updateTime) +
                    "</font></p>");
    Append(lines, kTableHead);
    for (const CallGridRow& row : content.rows) {
        lines.emplace_back("<tr>");
        for (const RowCell& cell : kRowCells) {
            const std::string_view text = cell.column < row.size() ? std::string_view(row[cell.column]) : "";
            lines.push_back(cell.open + HtmlEscape(text) + "</td>");
        }
        lines.emplace_back("</tr>");
    }
    Append(lines, kEnd);
    return lines;
}
