#include "app/phonebook/CommaText.h"

namespace {

bool IsBlank(char c) {
    const auto b = static_cast<unsigned char>(c);
    return b >= 0x01 && b <= 0x20;
}

bool EndsBareField(char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == ',';
}

bool NeedsQuotes(const std::string& field) {
    for (const char c : field) {
        const auto b = static_cast<unsigned char>(c);
        if (c == ',' || c == '"' || (b >= 0x01 && b <= 0x20)) return true;
    }
    return false;
}

void AppendField(std::string& out, const std::string& field) {
    if (!NeedsQuotes(field)) {
        out.append(field);
        return;
    }
    out.push_back('"');
    for (const char c : field) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
}

}  // namespace

void AppendCommaText(std::string& out, const std::vector<std::string>& fields) {
    if (fields.size() == 1 && fields[0].empty()) {
        out.append("\"\"");
        return;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) out.push_back(',');
        AppendField(out, fields[i]);
    }
}

std::string WriteCommaText(const std::vector<std::string>& fields) {
    std::string out;
    AppendCommaText(out, fields);
    return out;
}

std::vector<std::string> ReadCommaText(std::string_view line) {
    // A NUL ends the text of a line.
    line = line.substr(0, line.find('\0'));
    std::vector<std::string> fields;
    std::size_t pos = 0;
    const std::size_t n = line.size();
    auto skipBlanks = [&] {
        while (pos < n && IsBlank(line[pos])) ++pos;
    };

    skipBlanks();
    while (pos < n) {
        std::string field;
        if (line[pos] == '"') {
            ++pos;
            while (pos < n) {
                const std::size_t quote = line.find('"', pos);
                if (quote == std::string_view::npos) {
                    field.append(line.substr(pos));
                    pos = n;
                    break;
                }
                field.append(line.substr(pos, quote - pos));
                pos = quote + 1;
                if (pos < n && line[pos] == '"') {
                    field.push_back('"');
                    ++pos;
                } else {
                    break;
                }
            }
        } else {
            const std::size_t start = pos;
            while (pos < n && !EndsBareField(line[pos])) ++pos;
            field.assign(line.substr(start, pos - start));
        }
        fields.push_back(std::move(field));

        skipBlanks();
        if (pos < n && line[pos] == ',') {
            if (pos + 1 == n) fields.emplace_back();
            ++pos;
            skipBlanks();
        }
    }
    return fields;
}
