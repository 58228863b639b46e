/*
 * Handles the bytes of a list file. The encoding is UTF-8 only when every sequence decodes, lines
 * are byte ranges without the break or byte-order marks, and text moves between the file's
 * encoding and Windows-1252 through the Cp1252 helpers.
 */
#include "app/blocking/ListText.h"

#include <optional>

#include "platform/objectmodel/Cp1252.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

ListEncoding DetectListEncoding(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size();) {
        // One bad sequence anywhere makes the whole file Windows-1252; empty bytes count as UTF-8.
        if (!automation::NextUtf8Char(bytes, i)) return ListEncoding::Windows1252;
    }
    return ListEncoding::Utf8;
}

std::vector<ListLine> SplitListLines(std::string_view bytes) {
    std::vector<ListLine> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t lf = bytes.find('\n', start);
        ListLine line;
        line.begin = start;
        while (bytes.substr(line.begin).starts_with(kByteOrderMark)) line.begin += kByteOrderMark.size();
        if (lf == std::string_view::npos) {
            line.end = line.next = bytes.size();
        } else {
            // Only a CR inside this line's span counts; for example, "12\r\n" ends at 2 and the
            // next line starts at 4.
            line.end = lf > start && bytes[lf - 1] == '\r' ? lf - 1 : lf;
            line.next = lf + 1;
        }
        lines.push_back(line);
        start = line.next;
    }
    return lines;
}

std::string DecodeListLine(std::string_view line, ListEncoding encoding) {
    if (encoding == ListEncoding::Windows1252) return std::string(line);
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size();) {
        const auto c = automation::NextUtf8Char(line, i);
        if (!c) {  // cannot happen for a file found valid; keeps the loop moving regardless
            out += '?';
            ++i;
            continue;
        }
        const auto byte = automation::CharToCp1252(*c);
        out += byte ? static_cast<char>(*byte) : '?';
    }
    return out;
}

std::string EncodeListText(std::string_view text, ListEncoding encoding) {
    return encoding == ListEncoding::Utf8 ? automation::Cp1252ToUtf8(text) : std::string(text);
}

std::string_view LineBreakOf(std::string_view bytes) {
    const std::size_t lf = bytes.find('\n');
    // Only the first LF decides, and a file with none, such as an empty one, gets "\n".
    return lf != std::string_view::npos && lf > 0 && bytes[lf - 1] == '\r' ? "\r\n" : "\n";
}

std::string CleanListLabel(std::string_view label) {
    std::string out(label);
    for (char& c : out) {
        const auto u = static_cast<unsigned char>(c);
        // Control bytes, TAB included, become spaces, so a label can neither split the line nor
        // start a second label field.
        if (u < 0x20 || u == 0x7F) c = ' ';
    }
    const std::size_t first = out.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    // Only spaces remain to trim, since the TABs became spaces above.
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}
