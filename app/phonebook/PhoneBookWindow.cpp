/*
 * Builds and runs the phone-book window over the store's table. A grid reads the table through a
 * text model, buttons add, delete and import vCard entries, and context actions act on the
 * selected entry's number. The model reads counts and cells from the table on each request, so
 * after every table change RefreshGrid redraws the grid and puts the cursor back on the selected
 * row. selectedRow_ holds a table row number, and the grid's row numbers are one less, hence the
 * plus and minus one at each crossing. Each change to the entries is saved at once, together with
 * the window's current layout.
 */
#include "app/phonebook/PhoneBookWindow.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "app/contacts/VCard.h"
#include "app/contacts/VCardFileSource.h"
#include "app/files/FileIo.h"
#include "app/files/UserError.h"
#include "app/phonebook/AddEntryDialog.h"
#include "app/phonebook/PhoneBookGrid.h"
#include "app/phonebook/TitleSort.h"
#include "app/phonebook/TypeAhead.h"
#include "app/phonebook/VCardImport.h"
#include "app/windows/DialFromList.h"
#include "app/windows/ErrorBoundary.h"
#include "app/windows/TextTableModel.h"
#include "app/windows/UserDialogs.h"

namespace {

// The same width as each column in PhoneBookLayout's defaults. It is used for any column that the
// saved layout or the header does not cover.
constexpr int kDefaultColumnWidth = 200;
// Rows keep this height, because the vertical header is set to Fixed.
constexpr int kRowHeight = 16;

QRect WorkAreaOf(const QWidget& window) {
    // The screen the window is on, else the primary screen. An empty rectangle comes back when
    // there is neither.
    const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

// The bytes of the .vcf file the user chose; a file too large for an
// address book is refused before it is read.
std::string ReadVCardFile(const std::string& path) {
    std::error_code error;
    // The size is checked before reading, so an oversized file is never loaded into memory.
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (error) throw UserError("Can't read file:\r" + path + "\r" + error.message());
    if (size > kMaxVCardBytes) {
        // The shift gives the limit in whole MB, rounded down. For example, a limit of 16777216
        // bytes reads as 16.
        throw UserError("Can't read file:\r" + path + "\rIt is larger than " + std::to_string(kMaxVCardBytes >> 20) +
                        " MB.");
    }
    try {
        return ReadFileBytes(path);
    } catch (const std::system_error& failure) {
        // A read failure gets the same message form as a size failure, with the system's reason
        // added.
        throw UserError("Can't read file:\r" + path + "\r" + failure.code().message());
    }
}

std::string Entries(std::size_t count) {
    // For example, Entries(1) gives "1 entry" and Entries(0) gives "0 entries".
    return std::to_string(count) + (count == 1 ? " entry" : " entries");
}

}  // namespace

TForm5::TForm5(PhoneBookStore& store, QWidget* parent) : QDialog(parent), store_(store), table_(store.Table()) {
    setObjectName(QStringLiteral("TForm5"));
    setWindowTitle(QStringLiteral("Phone Book"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    auto* bookBox = new QGroupBox(QStringLiteral("Phone Book"), this);
    grid_ = new PhoneBookGrid(bookBox);
    grid_->setObjectName(QStringLiteral("SortGrid1"));
    // The model reads the counts and cells from the table through these callbacks each time. It
    // uses CellOrEmpty, so rows shorter than ColumnCount() show blanks instead of throwing.
    model_ = new TextTableModel(TextTableModel::Cells{[this] { return table_.RowCount(); },
                                                      [this] { return table_.ColumnCount(); },
                                                      [this](std::size_t column, std::size_t row) {
                                                          return table_.CellOrEmpty(column, row);
                                                      }},
                                this);
    grid_->setModel(model_);
    grid_->horizontalHeader()->setDefaultSectionSize(kDefaultColumnWidth);
    grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    auto* bookLayout = new QVBoxLayout(bookBox);
    bookLayout->addWidget(grid_);

    auto* controlBox = new QGroupBox(QStringLiteral("Phone Book Control"), this);
    addButton_ = new QPushButton(QStringLiteral("&Add Record"), controlBox);
    addButton_->setObjectName(QStringLiteral("AddRecordButton"));
    deleteButton_ = new QPushButton(QStringLiteral("&Delete Record"), controlBox);
    deleteButton_->setObjectName(QStringLiteral("DeleteRecordButton"));
    importButton_ = new QPushButton(QStringLiteral("&Import vCard\u2026"), controlBox);
    importButton_->setObjectName(QStringLiteral("ImportVCardButton"));
    auto* controlLayout = new QHBoxLayout(controlBox);
    controlLayout->addWidget(addButton_);
    controlLayout->addWidget(deleteButton_);
    controlLayout->addWidget(importButton_);
    controlLayout->addStretch(1);

    // The grid's context menu: the calls of the current entry's number.
    callsWithNumber_ = new QAction(QStringLiteral("Calls with this &Number"), grid_);
    callsWithNumber_->setObjectName(QStringLiteral("CallsWithNumberAction"));
    grid_->addAction(callsWithNumber_);
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The dial action stays hidden until SetDialler supplies a dialler.
    dial_ = ui::AddDialAction(grid_);
    dial_->setVisible(false);
    listRules_ = ui::AddListRuleActions(grid_);
    // The list-rule actions fetch the selected number when they are triggered and send it through
    // listRuleRequest_, which may be set later.
    listRules_.Connect(this, [this] { return SelectedNumber(); }, &listRuleRequest_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bookBox, 1);
    layout->addWidget(controlBox);

    connect(addButton_, &QPushButton::clicked, this, [this] { ui::Guarded(this, [this] { AddRecordClicked(); }); });
    connect(deleteButton_, &QPushButton::clicked, this,
            [this] { ui::Guarded(this, [this] { DeleteRecordClicked(); }); });
    connect(importButton_, &QPushButton::clicked, this, [this] { ui::Guarded(this, [this] { ImportVCard(); }); });
    connect(callsWithNumber_, &QAction::triggered, this, [this] {
        ui::Guarded(this, [this] {
            // Does nothing when no entry is chosen or when the owner has given no way to show
            // calls.
            if (selectedRow_ && showCallsWithNumber_) {
                showCallsWithNumber_(std::string(table_.CellOrEmpty(PHONE_BOOK_NUMBER, *selectedRow_)));
            }
        });
    });
    connect(dial_, &QAction::triggered, this, [this] {
        ui::Guarded(this, [this] {
            if (dialler_ == nullptr) return;
            // Without a valid entry, DialFromList is given an empty number.
            const bool entry = selectedRow_ && *selectedRow_ < table_.RowCount();
            ui::DialFromList(this, *dialler_,
                             entry ? std::string(table_.CellOrEmpty(PHONE_BOOK_NUMBER, *selectedRow_)) : std::string());
        });
    });
    connect(grid_, &PhoneBookGrid::CurrentRowMoved, this,
            [this](int row) { SetSelectedRow(static_cast<std::size_t>(row) + 1); });
    connect(grid_, &PhoneBookGrid::TitleClicked, this, [this](int column, bool secondary) {
        ui::Guarded(this, [&] { TitleClicked(column, secondary); });
    });
    connect(grid_, &PhoneBookGrid::CharacterTyped, this,
            [this](char typed) { ui::Guarded(this, [&] { CharacterTyped(typed); }); });

    // The window as phonebook.log had it (as designed for a new file).
    model_->Refresh();
    // The model must be refreshed before the layout, so that the header has sections whose widths
    // can be set.
    ApplyLayout(store_.Layout());
    // No entry counts as chosen at first, so Delete starts disabled.
    SetSelectedRow(std::nullopt);
}

TForm5::~TForm5() {
    // The grid reads the table through the model; both go before the table
    // does, so that nothing reads it while the window is taken down.
    delete grid_;
    delete model_;
}

// Only as many column widths as both the header and the layout have are applied, so a file with
// fewer or more columns is used in part. Maximising comes after the size and place are set.
void TForm5::ApplyLayout(const PhoneBookLayout& layout) {
    resize(layout.width, layout.height);
    move(layout.left, layout.top);
    QHeaderView* header = grid_->horizontalHeader();
    const int columns = std::min(header->count(), static_cast<int>(layout.columnWidths.size()));
    for (int i = 0; i < columns; ++i) header->resizeSection(i, layout.columnWidths[static_cast<std::size_t>(i)]);
    if (layout.maximised) setWindowState(windowState() | Qt::WindowMaximized);
}

PhoneBookLayout TForm5::CurrentLayout() const {
    PhoneBookLayout layout;
    // While maximised, the work area is saved instead of the window's frame. On the next start, a
    // size that reaches the work area is read back as maximised.
    if (isMaximized()) {
        // A maximised window fills the work area, shown or not.
        const QRect area = WorkAreaOf(*this);
        layout.width = area.width();
        layout.height = area.height();
        layout.left = area.left();
        layout.top = area.top();
        layout.maximised = true;
    } else {
        layout.width = width();
        layout.height = height();
        layout.left = pos().x();
        layout.top = pos().y();
    }
    const QHeaderView* header = grid_->horizontalHeader();
    // Columns the header lacks keep kDefaultColumnWidth, so the layout always holds ColumnCount()
    // widths.
    layout.columnWidths.assign(table_.ColumnCount(), kDefaultColumnWidth);
    for (std::size_t i = 0; i < layout.columnWidths.size() && static_cast<int>(i) < header->count(); ++i) {
        layout.columnWidths[i] = header->sectionSize(static_cast<int>(i));
    }
    return layout;
}

std::optional<std::string> TForm5::SavePhoneBook() {
    // The layout is copied into the store before every save, so the file carries the window's
    // geometry as it is now. A UserError from Save passes on to the caller.
    store_.Layout() = CurrentLayout();
    return store_.Save();
}

void TForm5::SaveAtOnce() {
    // A notice is shown only when this save moved an unreadable old file aside.
    if (const std::optional<std::string> notice = SavePhoneBook()) ui::ShowMessage(this, *notice);
}

void TForm5::RefreshGrid() {
    // The model rereads the table. The cursor then goes back to the selected row, because a sort,
    // insert or delete may have moved the rows.
    model_->Refresh();
    if (selectedRow_) grid_->MoveToRow(static_cast<int>(*selectedRow_) - 1);
}

void TForm5::SetSelectedRow(std::optional<std::size_t> row) {
    // Delete is enabled only while an entry is chosen, and the number actions follow the new row.
    selectedRow_ = row;
    deleteButton_->setEnabled(row.has_value());
    UpdateCallsWithNumber();
}

void TForm5::UpdateCallsWithNumber() {
    // Offered for an entry with a number, when the owner can show its calls.
    callsWithNumber_->setVisible(static_cast<bool>(showCallsWithNumber_));
    // The bound check keeps a row past the end from being read, since CellOrEmpty throws there.
    callsWithNumber_->setEnabled(selectedRow_ && *selectedRow_ < table_.RowCount() &&
                                 !table_.CellOrEmpty(PHONE_BOOK_NUMBER, *selectedRow_).empty());
    // The list-rule actions are updated with whether a handler is set and with the chosen number.
    listRules_.Update(static_cast<bool>(listRuleRequest_), SelectedNumber());
}

std::string TForm5::SelectedNumber() const {
    // Empty when no row within the table is chosen.
    if (!selectedRow_ || *selectedRow_ >= table_.RowCount()) return {};
    return std::string(table_.CellOrEmpty(PHONE_BOOK_NUMBER, *selectedRow_));
}

void TForm5::SetListRuleRequest(ListRuleRequest request) {
    listRuleRequest_ = std::move(request);
    UpdateCallsWithNumber();
}

void TForm5::SetShowCallsWithNumber(std::function<void(const std::string& number)> show) {
    showCallsWithNumber_ = std::move(show);
    UpdateCallsWithNumber();
}

// Only the country is used. The forms built from it are passed to the vCard import plan.
void TForm5::SetNumberSettings(const NumberSettings& settings) { numberForms_ = NumberForms(settings.country); }

void TForm5::ImportVCard() {
    const QString chosen = ui::AskOpenFileName(this, QStringLiteral("vCard files (*.vcf *.vcard)"));
    if (chosen.isEmpty()) return;
    // encodeName gives the path in the local 8-bit file-name encoding.
    const std::string path = QFile::encodeName(chosen).toStdString();
    // The import is planned against the table first, and the plan counts the entries it skips. The
    // table does not change until the entries are added below.
    const VCardImport import = PlanVCardImport(ReadVCards(ReadVCardFile(path)), table_, numberForms_);
    if (import.entries.empty() && import.skipped == 0) {
        ui::ShowMessage(this, "No telephone numbers found in\r" + path);
        return;
    }
    // Each entry goes in at row 1, so the last goes in first: the entries
    // then stand at the top in the file's order.
    for (auto entry = import.entries.rbegin(); entry != import.entries.rend(); ++entry) store_.AddEntry(*entry);
    // With nothing added, the table is not saved, and only the report is shown.
    if (!import.entries.empty()) {
        // The file's first entry is now row 1, so it becomes the chosen row.
        SetSelectedRow(1);
        RefreshGrid();
        SaveAtOnce();
    }
    // For example: "Added 2 entries to the phone book; skipped 1 whose number it already has."
    std::string report = "Added " + Entries(import.entries.size()) + " to the phone book";
    if (import.skipped > 0) report += "; skipped " + std::to_string(import.skipped) + " whose number it already has";
    ui::ShowMessage(this, report + ".");
}

void TForm5::AddEntry(PhoneBookEntry entry) {
    // The store puts the entry at row 1, and that returned row becomes the chosen one before the
    // redraw and save.
    SetSelectedRow(store_.AddEntry(std::move(entry)));
    RefreshGrid();
    SaveAtOnce();
}

void TForm5::SetAddEntryDialog(TForm9* dialog) { addEntryDialog_ = dialog; }

void TForm5::AddRecordClicked() {
    if (addEntryDialog_ == nullptr) return;
    // With no dialog set, the button does nothing. A cancelled dialog returns no entry, and
    // nothing changes.
    if (std::optional<PhoneBookEntry> entry = addEntryDialog_->AskForEntry(std::string())) AddEntry(std::move(*entry));
}

void TForm5::DeleteRecordClicked() {
    // Nothing is deleted before the user has chosen an entry.
    if (!selectedRow_) return;
    if (!ui::AskYesNo(this, "Sure you want to delete this record?")) return;
    table_.DeleteEntry(*selectedRow_);
    // The selection stays on the same row number, pulled back to the last entry when the deleted
    // row was the last one. For example, deleting row 5 of 5 selects row 4. Deleting the only
    // entry keeps row 1, which is now empty.
    SetSelectedRow(std::min(*selectedRow_, table_.EntryCount()));
    RefreshGrid();
    SaveAtOnce();
}

void TForm5::TitleClicked(int column, bool secondary) {
    // Column numbers outside the table, such as -1, are ignored.
    if (column < 0 || static_cast<std::size_t>(column) >= table_.ColumnCount()) return;
    const auto sortColumn = static_cast<std::size_t>(column);
    // The direction comes from the current sort, the clicked column and whether the click was
    // secondary.
    const bool ascending = TitleClickSortsAscending(table_.SortColumn(), table_.SortAscending(), sortColumn, secondary);
    // SortFollowingEntry sorts the table, and its result becomes the chosen row.
    SetSelectedRow(SortFollowingEntry(table_, sortColumn, ascending, selectedRow_));
    RefreshGrid();
    QHeaderView* header = grid_->horizontalHeader();
    header->setSortIndicatorShown(true);
    // The header's arrow is set to match the sort just made.
    header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TForm5::CharacterTyped(char typed) {
    const std::size_t column = table_.SortColumn();
    // The search runs in the current sort column, starting from the chosen row, or from row 0 when
    // none is chosen.
    const std::optional<std::size_t> row = FindTypeAheadRow(
        table_.RowCount(), [&](std::size_t r) { return table_.CellOrEmpty(column, r); }, selectedRow_.value_or(0),
        typed);
    // A match only moves the grid's cursor; the table does not change.
    if (row) grid_->MoveToRow(static_cast<int>(*row) - 1);
}

void TForm5::SetDialler(ProgramDialler* dialler) {
    dialler_ = dialler;
    // The Dial action is shown only while a dialler is set.
    dial_->setVisible(dialler_ != nullptr);
}

// Runs the window modally and returns the dialog's result.
int TForm5::ShowModal() { return exec(); }
