#include "app/phonebook/CommaText.h"

#include <array>
#include <cstring>

namespace {

bool IsBlank(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x01 && b <= 0x20;
}

bool EndsBareField(char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == ',';
}

// Bytes that make a field need quotes: a comma, a double quote, 0x01-0x20.
constexpr std::array<bool, 256> kNeedsQuotes = [] {
    std::array<bool, 256> table{};
    for (std::size_t b = 0x01; b <= 0x20; ++b) table[b] = true;
    table[static_cast<unsigned char>(',')] = true;
    table[static_cast<unsigned char>('"')] = true;
    return table;
}();

bool NeedsQuotes(std::string_view field) {
    for (const char c : field) {
        if (kNeedsQuotes[static_cast<unsigned char>(c)]) return true;
    }
    return false;
}

}  // namespace

std::size_t CommaFieldSize(std::string_view field) {
    if (!NeedsQuotes(field)) return field.size();
    std::size_t size = field.size() + 2;
    for (const char c : field) size += c == '"' ? 1 : 0;
    return size;
}

void AppendCommaField(std::string& out, std::string_view field) {
    if (!NeedsQuotes(field)) {
        out.append(field);
        return;
    }
    // Quoted, each inner double quote doubled: the text between two quotes
    // is appended in one piece.
    out.push_back('"');
    for (std::size_t quote; (quote = field.find('"')) != std::string_view::npos; field.remove_prefix(quote + 1)) {
        out.append(field.substr(0, quote + 1));
        out.push_back('"');
    }
    out.append(field);
    out.push_back('"');
}

namespace {

// The line of `count` fields, `fieldAt(i)` giving field i, appended to `out`.
template <typename FieldAt>
void AppendFields(std::string& out, std::size_t count, const FieldAt& fieldAt) {
    if (count == 1 && fieldAt(0).empty()) {
        out.append("\"\"");
        return;
    }
    // The line is copied into room made once for its longest form (every
    // field quoted, every byte a doubled quote), then cut to what it took:
    // a book is written a row at a time, and this runs for every row of it.
    std::size_t longest = count;
    for (std::size_t i = 0; i < count; ++i) longest += 2 * fieldAt(i).size() + 2;
    const std::size_t at = out.size();
    out.resize(at + longest);
    char* const begin = out.data() + at;
    char* p = begin;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) *p++ = ',';
        const std::string_view field = fieldAt(i);
        if (!NeedsQuotes(field)) {
            if (!field.empty()) std::memcpy(p, field.data(), field.size());
            p += field.size();
            continue;
        }
        *p++ = '"';
        for (const char c : field) {
            if (c == '"') *p++ = '"';
            *p++ = c;
        }
        *p++ = '"';
    }
    out.resize(at + static_cast<std::size_t>(p - begin));
}

}  // namespace

void AppendCommaText(std::string& out, const std::vector<std::string>& fields) {
    AppendFields(out, fields.size(), [&](std::size_t i) { return std::string_view(fields[i]); });
}

void AppendCommaText(std::string& out, const PhoneBookRow& row) { out.append(row.Line()); }

std::string WriteCommaText(const std::vector<std::string>& fields) {
    std::string out;
    AppendCommaText(out, fields);
    return out;
}

void ReadCommaFields(std::string_view line, std::string& decoded, std::vector<std::string_view>& fields) {
    fields.clear();
    decoded.clear();
    // A NUL ends the text of a line.
    line = line.substr(0, line.find('\0'));
    // A decoded field is never longer than the line: with room for the whole
    // line, `decoded` never moves and the views into it stay valid.
    decoded.reserve(line.size());
    std::size_t pos = 0;
    const std::size_t n = line.size();
    auto skipBlanks = [&] {
        while (pos < n && IsBlank(line[pos])) ++pos;
    };

    skipBlanks();
    while (pos < n) {
        if (line[pos] == '"') {
            ++pos;
            std::size_t quote = line.find('"', pos);
            if (quote == std::string_view::npos || quote + 1 >= n || line[quote + 1] != '"') {
                // No doubled quote: the field is the line's bytes up to the
                // closing quote, or to the line's end when it is missing.
                const std::size_t end = quote == std::string_view::npos ? n : quote;
                fields.push_back(line.substr(pos, end - pos));
                pos = quote == std::string_view::npos ? n : quote + 1;
            } else {
                const std::size_t at = decoded.size();
                while (true) {
                    if (quote == std::string_view::npos) {
                        decoded.append(line.substr(pos));
                        pos = n;
                        break;
                    }
                    decoded.append(line.substr(pos, quote - pos));
                    pos = quote + 1;
                    if (pos < n && line[pos] == '"') {
                        decoded.push_back('"');
                        ++pos;
                        quote = line.find('"', pos);
                    } else {
                        break;
                    }
                }
                fields.push_back(std::string_view(decoded).substr(at));
            }
        } else {
            const std::size_t start = pos;
            while (pos < n && !EndsBareField(line[pos])) ++pos;
            fields.push_back(line.substr(start, pos - start));
        }

        skipBlanks();
        if (pos < n && line[pos] == ',') {
            if (pos + 1 == n) fields.emplace_back();
            ++pos;
            skipBlanks();
        }
    }
}

std::vector<std::string> ReadCommaText(std::string_view line) {
    std::string decoded;
    std::vector<std::string_view> views;
    ReadCommaFields(line, decoded, views);
    return std::vector<std::string>(views.begin(), views.end());
}
