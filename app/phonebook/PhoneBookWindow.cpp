#include "app/phonebook/PhoneBookWindow.h"

#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>
#include <utility>

#include "app/phonebook/AddEntryDialog.h"
#include "app/phonebook/PhoneBookGrid.h"
#include "app/phonebook/TitleSort.h"
#include "app/phonebook/TypeAhead.h"
#include "app/windows/ErrorBoundary.h"
#include "app/windows/TextTableModel.h"
#include "app/windows/UserDialogs.h"

namespace {

constexpr int kDefaultColumnWidth = 200;
constexpr int kRowHeight = 16;

QRect WorkAreaOf(const QWidget& window) {
    const QScreen* screen = window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry() : QRect();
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
    model_ = new TextTableModel([this]() -> const TextTableModel::Rows& { return table_.Rows(); }, this);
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
    auto* controlLayout = new QHBoxLayout(controlBox);
    controlLayout->addWidget(addButton_);
    controlLayout->addWidget(deleteButton_);
    controlLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bookBox, 1);
    layout->addWidget(controlBox);

    connect(addButton_, &QPushButton::clicked, this, [this] { ui::Guarded(this, [this] { AddRecordClicked(); }); });
    connect(deleteButton_, &QPushButton::clicked, this,
            [this] { ui::Guarded(this, [this] { DeleteRecordClicked(); }); });
    connect(grid_, &PhoneBookGrid::CurrentRowMoved, this,
            [this](int row) { SetSelectedRow(static_cast<std::size_t>(row) + 1); });
    connect(grid_, &PhoneBookGrid::TitleClicked, this, [this](int column, bool secondary) {
        ui::Guarded(this, [&] { TitleClicked(column, secondary); });
    });
    connect(grid_, &PhoneBookGrid::CharacterTyped, this,
            [this](char typed) { ui::Guarded(this, [&] { CharacterTyped(typed); }); });

    // The window as phonebook.log had it (as designed for a new file).
    model_->Refresh();
    ApplyLayout(store_.Layout());
    SetSelectedRow(std::nullopt);
}

TForm5::~TForm5() {
    // The grid reads the table through the model; both go before the table
    // does, so that nothing reads it while the window is taken down.
    delete grid_;
    delete model_;
}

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
    layout.columnWidths.assign(table_.ColumnCount(), kDefaultColumnWidth);
    for (std::size_t i = 0; i < layout.columnWidths.size() && static_cast<int>(i) < header->count(); ++i) {
        layout.columnWidths[i] = header->sectionSize(static_cast<int>(i));
    }
    return layout;
}

std::optional<std::string> TForm5::SavePhoneBook() {
    store_.Layout() = CurrentLayout();
    return store_.Save();
}

void TForm5::SaveAtOnce() {
    if (const std::optional<std::string> notice = SavePhoneBook()) ui::ShowMessage(this, *notice);
}

void TForm5::RefreshGrid() {
    model_->Refresh();
    if (selectedRow_) grid_->MoveToRow(static_cast<int>(*selectedRow_) - 1);
}

void TForm5::SetSelectedRow(std::optional<std::size_t> row) {
    selectedRow_ = row;
    deleteButton_->setEnabled(row.has_value());
}

void TForm5::AddEntry(PhoneBookEntry entry) {
    SetSelectedRow(store_.AddEntry(std::move(entry)));
    RefreshGrid();
    SaveAtOnce();
}

void TForm5::SetAddEntryDialog(TForm9* dialog) { addEntryDialog_ = dialog; }

void TForm5::AddRecordClicked() {
    if (addEntryDialog_ == nullptr) return;
    if (std::optional<PhoneBookEntry> entry = addEntryDialog_->AskForEntry(std::string())) AddEntry(std::move(*entry));
}

void TForm5::DeleteRecordClicked() {
    // Nothing is deleted before the user has chosen an entry.
    if (!selectedRow_) return;
    if (!ui::AskYesNo(this, "Sure you want to delete this record?")) return;
    table_.DeleteEntry(*selectedRow_);
    SetSelectedRow(std::min(*selectedRow_, table_.EntryCount()));
    RefreshGrid();
    SaveAtOnce();
}

void TForm5::TitleClicked(int column, bool secondary) {
    if (column < 0 || static_cast<std::size_t>(column) >= table_.ColumnCount()) return;
    const auto sortColumn = static_cast<std::size_t>(column);
    const bool ascending = TitleClickSortsAscending(table_.SortColumn(), table_.SortAscending(), sortColumn, secondary);
    SetSelectedRow(SortFollowingEntry(table_, sortColumn, ascending, selectedRow_));
    RefreshGrid();
    QHeaderView* header = grid_->horizontalHeader();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TForm5::CharacterTyped(char typed) {
    const std::optional<std::size_t> row =
        FindTypeAheadRow(table_.Rows(), table_.SortColumn(), selectedRow_.value_or(0), typed);
    if (row) grid_->MoveToRow(static_cast<int>(*row) - 1);
}

int TForm5::ShowModal() { return exec(); }
