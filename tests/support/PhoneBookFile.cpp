/*
 * Builds the bytes of a phone book file from a PhoneBookFile description. Text writes the settings
 * lines chosen by settings, then the layout line, the titles and one line per entry. Line
 * assembles each of these lines, passes every field through Field for quoting and ends the line
 * with CR LF.
 */
#include "tests/support/PhoneBookFile.h"

#include <algorithm>

#include "tests/support/Files.h"

namespace testsupport {

namespace {

// Every column and every row has the same font entry: black, plain.
constexpr const char* kFontEntry = "clBlack,0,0,0,clBlack";

std::string Field(const std::string& text) {
    const bool quoted = std::any_of(text.begin(), text.end(), [](char c) {
        const auto b = static_cast<unsigned char>(c);
        // The range 0x01-0x20 includes the space, so "ADDRESS 1" or "ANNA LEE" comes out quoted.
        // An empty text has no such byte and stays empty.
        return c == ',' || c == '"' || (b >= 0x01 && b <= 0x20);
    });
    if (!quoted) return text;
    std::string out = "\"";
    for (const char c : text) {
        // Each double quote is written twice, so the text a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    return out + '"';
}

std::string Line(const std::vector<std::string>& fields) {
    // Field leaves an empty text empty, which would make this line blank, so a line holding only
    // an empty field is written as two quotes.
    if (fields.size() == 1 && fields[0].empty()) return "\"\"\r\n";
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i) line += (i > 0 ? "," : "") + Field(fields[i]);
    return line + "\r\n";
}

std::string FontLine(const char* keyword, std::size_t count) {
    std::vector<std::string> fields{keyword};
    // The keyword takes the first slot, so resizing to count + 1 appends count font entries. For
    // ten titles that is eleven fields.
    fields.resize(count + 1, kFontEntry);
    return Line(fields);
}

}  // namespace

const std::vector<std::string>& PhoneBookTitles() {
    static const std::vector<std::string> titles = {"NAME",   "NUMBER", "COMPANY",  "ADDRESS 1", "ADDRESS 2",
                                                    "TOWN",   "COUNTY", "POSTCODE", "NOTE1",     "NOTE2"};
    return titles;
}

std::string PhoneBookFile::Text() const {
    std::string text;
    if (settings != Settings::None) text += generalFlag ? "GenerelSettings,1\r\n" : "GenerelSettings,0\r\n";
    if (settings == Settings::All) {
        text += FontLine("FontColSettings", titles.size());
        // One font entry for the title row plus one per entry line.
        text += FontLine("FontRowSettings", 1 + entries.size());
    }
    if (settings != Settings::None) {
        std::vector<std::string> user{"UserSettings"};
        user.insert(user.end(), userSettings.begin(), userSettings.end());
        text += Line(user);
    }
    if (layout.empty()) {
        text += "623,375";
        // With the ten default titles this writes ten 200s between 623,375 and 93,122.
        for (std::size_t i = 0; i < titles.size(); ++i) text += ",200";
        text += ",93,122\r\n";
    } else {
        text += layout + "\r\n";
    }
    text += Line(titles);
    // The entry is taken by copy, so the padding below leaves the book itself unchanged. An entry
    // longer than the titles is written in full.
    for (std::vector<std::string> entry : entries) {
        if (entry.size() < titles.size()) entry.resize(titles.size());
        text += Line(entry);
    }
    return text;
}

void WritePhoneBook(const std::string& path, const PhoneBookFile& book) { WriteFile(path, book.Text()); }

}  // namespace testsupport
