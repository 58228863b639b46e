#pragma once
// The add-entry dialog: ten fields for a new phone-book entry. "&Add" (or
// Enter) needs a number and a name, and refuses, naming it, any character
// that phonebook.log (Windows-1252) cannot hold; the dialog then closes and
// hands the entry back to whoever opened it, which puts it into the phone
// book. Opened by the phone-book window's "&Add Record" (all fields empty)
// and by the main window's "&Add Selected Number" (the number filled in).
#include <QDialog>
#include <array>
#include <optional>
#include <string>

#include "app/phonebook/PhoneBookTable.h"

class QLineEdit;

class TForm9 : public QDialog {
    Q_OBJECT
public:
    explicit TForm9(QWidget* parent = nullptr);

    // Empties every field and puts `number` (Windows-1252) into the phone
    // number field.
    void Prepare(const std::string& number);

    // Prepare(number), then shows the dialog modally and returns, once it
    // has closed, the entry the user added, or none when it was cancelled.
    std::optional<PhoneBookEntry> AskForEntry(const std::string& number);

    // The entry of the last accepted "&Add", handed over once (for a dialog
    // that was shown without AskForEntry).
    std::optional<PhoneBookEntry> TakeEntry();

    // The fields top to bottom: Phone Number, Name, Company, Address 1,
    // Address 2, Town, County, Postcode, Note 1, Note 2 (Edit1 to Edit10).
    static constexpr std::size_t kFieldCount = 10;

private:
    void AddClicked();

    std::optional<PhoneBookEntry> entry_;
    std::array<QLineEdit*, kFieldCount> edits_{};
};
