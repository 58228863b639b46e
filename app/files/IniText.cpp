/*
 * Finds and edits one key of a settings text without touching its other lines. ForEachLine splits
 * the text at CR, LF or CRLF. Find walks those lines to the first section of the wanted name,
 * compared case-insensitively in ASCII, and to the first matching key in it. It also records where
 * the section's last non-blank line ends. FindIniValue reads through Find; SetIniValue copies the
 * text around the key line, or inserts a new key line or a new section. ParseIniInteger reads a
 * value as hex or decimal.
 */
#include "app/files/IniText.h"

#include "app/files/CellText.h"
#include "app/files/DecimalText.h"


namespace {

struct Line {
    std::size_t begin;  // first byte
    std::size_t end;    // one past the last byte, before the line break
    std::size_t next;   // first byte of the next line
};

// Calls visit(line) for each line; stops when visit returns false.
template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find_first_of("\r\n", pos);
        std::size_t next;
        if (end == std::string_view::npos) {
            end = next = text.size();
        } else {
            next = end + 1;
            // CRLF counts as one break, so `next` skips both bytes; "a\r\rb" still yields an empty
            // line between "a" and "b".
            if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
        }
        if (!visit(Line{pos, end, next})) return;
        pos = next;
    }
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    }
    return true;
}

// The name of a section line, or nothing for any other line.
std::optional<std::string_view> SectionName(std::string_view line) {
    line = Trim(line);
    if (line.empty() || line.front() != '[') return std::nullopt;
    line.remove_prefix(1);
    // Without ']', close is npos and substr takes the rest of the line, so "[Name" still names a
    // section.
    const std::size_t close = line.find(']');
    return Trim(line.substr(0, close));
}

struct KeyLine {
    std::string_view key;
    std::string_view value;
};

std::optional<KeyLine> SplitKeyLine(std::string_view line) {
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    // Only the first '=' splits, so a value may hold '=': "a = b=c" gives key "a" and value "b=c".
    return KeyLine{Trim(line.substr(0, eq)), Trim(line.substr(eq + 1))};
}

bool IsBlankLine(std::string_view line) { return Trim(line).empty(); }

std::string OneLine(std::string_view s) { return CellText(s, CellBytes::LineBreaks); }

struct Lookup {
    bool sectionFound = false;
    std::optional<Line> keyLine;     // the key's line, when found
    std::size_t sectionEnd = 0;      // `next` of the section's last non-blank line
    bool sectionEndHasBreak = true;  // whether that line ends with a line break
};

Lookup Find(std::string_view text, std::string_view section, std::string_view key) {
    Lookup found;
    bool inSection = false;
    ForEachLine(text, [&](const Line& l) {
        const std::string_view line = text.substr(l.begin, l.end - l.begin);
        if (const auto name = SectionName(line)) {
            if (inSection) return false;  // only the first section of the name counts
            inSection = SameName(*name, section);
            if (inSection) {
                found.sectionFound = true;
                // The section starts out ending after its header, so a key added to an empty
                // section goes right below it.
                found.sectionEnd = l.next;
                found.sectionEndHasBreak = l.next > l.end;
            }
            return true;
        }
        if (!inSection) return true;
        // Blank lines are skipped here, so a new key goes after the section's last setting, not
        // after the blank lines before the next section.
        if (!IsBlankLine(line)) {
            found.sectionEnd = l.next;
            found.sectionEndHasBreak = l.next > l.end;
        }
        if (const auto kv = SplitKeyLine(line); kv && SameName(kv->key, key)) {
            found.keyLine = l;
            return false;
        }
        return true;
    });
    return found;
}

}  // namespace

std::optional<std::string_view> FindIniValue(std::string_view text, std::string_view section,
                                             std::string_view key) {
    const Lookup found = Find(text, section, key);
    if (!found.keyLine) return std::nullopt;
    const Line& l = *found.keyLine;
    // Find records a key line only after SplitKeyLine succeeded on it, so this dereference holds.
    return SplitKeyLine(text.substr(l.begin, l.end - l.begin))->value;
}

std::string SetIniValue(std::string_view text, std::string_view section, std::string_view key,
                        std::string_view value) {
    const Lookup found = Find(text, section, key);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    if (found.keyLine) {
        const Line& l = *found.keyLine;
        // The key keeps its spelling from the file; only the value changes, and the line's own
        // break stays because copying resumes at l.end.
        const std::string_view fileKey = SplitKeyLine(text.substr(l.begin, l.end - l.begin))->key;
        out.append(text.substr(0, l.begin));
        out.append(fileKey).append("=").append(OneLine(value));
        out.append(text.substr(l.end));
    } else if (found.sectionFound) {
        out.append(text.substr(0, found.sectionEnd));
        // A last line without a break gets CRLF first, so the new key does not join it.
        if (!found.sectionEndHasBreak) out.append("\r\n");
        out.append(OneLine(key)).append("=").append(OneLine(value)).append("\r\n");
        out.append(text.substr(found.sectionEnd));
    } else {
        out.append(text);
        if (!text.empty() && text.back() != '\r' && text.back() != '\n') out.append("\r\n");
        out.append("[").append(OneLine(section)).append("]\r\n");
        out.append(OneLine(key)).append("=").append(OneLine(value)).append("\r\n");
    }
    return out;
}

std::optional<std::int32_t> ParseIniInteger(std::string_view value) {
    // "0x" with at least one digit reads as hex up to 0xFFFFFFFF, kept as its bit pattern:
    // "0xFFFFFFFF" gives -1.
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        std::uint64_t n = 0;
        for (const char c : value.substr(2)) {
            int digit;
            if (c >= '0' && c <= '9') digit = c - '0';
            else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
            else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
            else return std::nullopt;
            n = n * 16 + static_cast<std::uint64_t>(digit);
            if (n > 0xFFFFFFFFu) return std::nullopt;
        }
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(n));
    }
    // Anything else, a bare "0x" or a signed hex text included, goes to decimal parsing.
    return ParseDecimalInt32(value);
}
