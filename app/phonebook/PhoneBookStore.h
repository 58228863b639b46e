#pragma once
// phonebook.log in the program folder, the table it is read into and the
// phone-book window's layout that the file carries, for the whole run. It is
// loaded (or a new file written) when the program starts, before any window
// exists, so the call handlers can name calls whatever the windows are
// doing; the phone-book window is a view over it and keeps the layout
// current.
#include <optional>
#include <string>

#include "app/phonebook/PhoneBookTable.h"

class PhoneBookStore {
public:
    // Loads `programFolder`phonebook.log with its layout, or writes a new one
    // with the designed layout. A saved size that reaches `workArea` means a
    // maximised window.
    PhoneBookStore(std::string programFolder, WorkArea workArea);

    PhoneBookTable& Table() { return table_; }
    const PhoneBookTable& Table() const { return table_; }
    const std::string& Path() const { return path_; }

    // The window's layout: as the file had it, then as the window last had it.
    PhoneBookLayout& Layout() { return layout_; }

    // The first save of a new file failed, or none.
    const std::optional<std::string>& StartupMessage() const { return startupMessage_; }

    // Inserts `entry` at row 1 (cut or padded to the table's columns) and
    // returns its row. The caller saves.
    std::size_t AddEntry(PhoneBookEntry entry);

    // Saves phonebook.log with Layout(). Throws UserError "Can't write to
    // file:\r<path>" on failure; returns a notice for the user when an
    // unreadable old file was moved aside.
    [[nodiscard]] std::optional<std::string> Save() { return table_.SavePhoneBook(path_, layout_); }

private:
    std::string path_;
    PhoneBookTable table_;
    PhoneBookLayout layout_;
    std::optional<std::string> startupMessage_;
};
