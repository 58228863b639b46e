#pragma once
// The phone-book window: the phone book's grid with sorting by column title,
// one-character type-ahead, the buttons to add and delete entries and to
// import the contacts of a vCard file, a view over the program's
// PhoneBookStore. The window's size, place and column
// widths come from the store's layout (as phonebook.log had it) and go back
// into it whenever the book is saved.
#include <QDialog>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "app/numbers/NumberForms.h"
#include "app/numbers/NumberSettings.h"
#include "app/phonebook/PhoneBookStore.h"
#include "app/windows/ListRuleActions.h"

class TForm9;
class PhoneBookGrid;
class ProgramDialler;
class QAction;
class QPushButton;
class TextTableModel;

class TForm5 : public QDialog {
    Q_OBJECT
public:
    // Creates the window over `store`, which outlives it, with the store's
    // layout.
    explicit TForm5(PhoneBookStore& store, QWidget* parent = nullptr);
    ~TForm5() override;

    const PhoneBookTable& Table() const { return store_.Table(); }

    // Saves phonebook.log with the window's current layout, also when the
    // window has never been shown. Throws UserError "Can't write to
    // file:\r<path>" on failure; returns a notice for the user when an
    // unreadable old file was moved aside.
    [[nodiscard]] std::optional<std::string> SavePhoneBook();

    // The layout as the window has it now: size and place (of a maximised
    // window the work area it fills), column widths.
    PhoneBookLayout CurrentLayout() const;

    // The table row of the grid's current entry: none until the user has
    // selected one (or an entry was added).
    std::optional<std::size_t> SelectedRow() const { return selectedRow_; }

    // Inserts `entry` at row 1, makes it the current row and saves
    // phonebook.log at once. Throws UserError when the save fails; the entry
    // then stays in the table.
    void AddEntry(PhoneBookEntry entry);

    // The dialog that "&Add Record" opens; the entry it hands back goes in
    // through AddEntry.
    void SetAddEntryDialog(TForm9* dialog);

    // How numbers are compared: with a country, an imported number that the
    // book holds in another written form is skipped. No country by default.
    void SetNumberSettings(const NumberSettings& settings);

    // "&Import vCard...": asks for a .vcf file, adds one entry per number of
    // its contacts that the book does not hold yet, saves phonebook.log at
    // once and says how many entries were added and skipped.
    void ImportVCard();

    // What "Calls with this number" on an entry does with the entry's number
    // (the owner shows the call log filtered to it); without one the item
    // is not offered.
    void SetShowCallsWithNumber(std::function<void(const std::string& number)> show);

    // What "Block this Number…" and "Allow this Number…" on an entry do with
    // its number (ask for a label and add the rule); without it the items
    // are not offered.
    void SetListRuleRequest(ListRuleRequest request);

    // What "&Dial…" on an entry dials through; without one the item is not
    // offered. The dialler outlives the window.
    void SetDialler(ProgramDialler* dialler);

    // Shows the window modally and returns when it is closed.
    int ShowModal();

    std::string PhoneBookPath() const { return store_.Path(); }

private:
    void ApplyLayout(const PhoneBookLayout& layout);
    void RefreshGrid();
    void SaveAtOnce();
    void SetSelectedRow(std::optional<std::size_t> row);

    void AddRecordClicked();
    void DeleteRecordClicked();
    void TitleClicked(int column, bool secondary);
    void CharacterTyped(char typed);
    void UpdateCallsWithNumber();
    // The Number of the selected entry; empty without one.
    std::string SelectedNumber() const;

    PhoneBookStore& store_;
    PhoneBookTable& table_;
    std::optional<std::size_t> selectedRow_;
    PhoneBookGrid* grid_ = nullptr;
    TextTableModel* model_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QPushButton* deleteButton_ = nullptr;
    QPushButton* importButton_ = nullptr;
    QAction* callsWithNumber_ = nullptr;
    QAction* dial_ = nullptr;
    ProgramDialler* dialler_ = nullptr;
    QPointer<TForm9> addEntryDialog_;
    NumberForms numberForms_;
    std::function<void(const std::string&)> showCallsWithNumber_;
    ui::ListRuleActions listRules_;
    ListRuleRequest listRuleRequest_;
};
