#pragma once
// phonebook.log for a test from its entries, written by a small writer of
// its own rather than by the program: a test that has the program load the
// file, or compares what the program saves with it, then checks the
// program's reading and writing against a second reading of the format.
//
// The file is lines ending in CR LF: the settings lines (GenerelSettings,
// FontColSettings, FontRowSettings, UserSettings), the window's layout line
// (width, height, one width per column, left, top), the title line and one
// line per entry. Fields are separated by commas; a field that holds a
// comma, a double quote or a byte 0x01-0x20 is enclosed in double quotes,
// its double quotes doubled, and a line of one empty field is "".

#include <string>
#include <vector>

namespace testsupport {

// The program's column titles, as a new book has them.
const std::vector<std::string>& PhoneBookTitles();

// Every member has an initializer, so that a designated initializer may leave
// out any of them.
struct PhoneBookFile {
    // Which settings lines come before the layout line.
    enum class Settings {
        All,            // all four, as the program writes them
        WithoutFonts,   // GenerelSettings and UserSettings, as a hand-made book may have
        None,           // the layout line first
    };

    // One entry per line, its texts from Name on; each line is filled up
    // with empty fields to the number of titles.
    std::vector<std::vector<std::string>> entries{};
    std::vector<std::string> titles = PhoneBookTitles();
    // The layout line as it stands in the file; empty: the window as
    // designed, each column 200 wide ("623,375,200,...,200,93,122").
    std::string layout{};
    Settings settings = Settings::All;
    bool generalFlag = false;
    std::vector<std::string> userSettings{};

    // The bytes of the file.
    std::string Text() const;
};

// Writes book.Text() to path; throws when it cannot be written.
void WritePhoneBook(const std::string& path, const PhoneBookFile& book);

}  // namespace testsupport
