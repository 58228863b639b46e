#pragma once
// The add-entry dialog: ten fields for a new phone-book entry. "&Add" (or
// Enter) needs a number and a name, and refuses, naming it, any character
// that phonebook.log (Windows-1252) cannot hold; the entry then goes into
// row 1 of the phone book, which is saved at once. Opened by the phone-book window's "&Add Record"
// (all fields empty) and by the main window's "&Add Selected Number" (the
// number filled in).
#include <QDialog>
#include <QPointer>
#include <array>
#include <string>

class TForm5;
class QLineEdit;

class TForm9 : public QDialog {
    Q_OBJECT
public:
    // Becomes the dialog that `book`'s "&Add Record" opens.
    explicit TForm9(TForm5& book, QWidget* parent = nullptr);

    // Empties every field and puts `number` (Windows-1252) into the phone
    // number field.
    void Prepare(const std::string& number);

    // Prepare(number), then shows the dialog modally and returns when it has
    // closed.
    int ShowModalWithNumber(const std::string& number);

    // The fields top to bottom: Phone Number, Name, Company, Address 1,
    // Address 2, Town, County, Postcode, Note 1, Note 2 (Edit1 to Edit10).
    static constexpr std::size_t kFieldCount = 10;

private:
    void AddClicked();

    QPointer<TForm5> book_;
    std::array<QLineEdit*, kFieldCount> edits_{};
};
