/*
 * Shows the program's call-log table in a dialog, with a filter box above it and row actions
 * below. Data goes from the CallLogTable through a TextTableModel, then a CallFilterModel narrowed
 * by the Find box's text, into the QTableView. Each cell is read live from the table through
 * lambdas, so neither model holds a copy. The grid's current row gives the number that "Calls with
 * this Number", dial, block and allow work on, and UpdateCallsWithNumber keeps their state in
 * step. shownRows_ is shared by the row-insert hooks and CallLogChanged to tell new rows apart
 * from rewritten cells.
 */
#include "app/calllog/CallLogWindow.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "app/calllog/CallFilterModel.h"
#include "app/windows/DialFromList.h"
#include "app/windows/ErrorBoundary.h"
#include "app/windows/QtText.h"
#include "app/windows/TextTableModel.h"
#include "app/windows/UserDialogs.h"

namespace {

// Pixel widths of the grid's columns, applied in order from column 0 in the constructor's loop; a
// column past the array's size keeps the header's default width.
constexpr std::array<int, kCallLogColumns> kColumnWidths = {98, 92, 63, 150, 100, 100, 130, 110, 64};
constexpr int kRowHeight = 18;
constexpr int kDesignedWidth = 689;
constexpr int kDesignedHeight = 478;

}  // namespace

TForm4::TForm4(CallLogStore& store, QWidget* parent) : QDialog(parent), store_(store) {
    setObjectName(QStringLiteral("TForm4"));
    setWindowTitle(QStringLiteral("Ringlore Call Log"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    // Starts at the table's current count, so a first CallLogChanged with no rows added takes the
    // cheap dataChanged path instead of a refresh.
    shownRows_ = Table().RowCount();

    auto* logBox = new QGroupBox(QStringLiteral("Call Log"), this);
    auto* filterLabel = new QLabel(QStringLiteral("&Find:"), logBox);
    filterEdit_ = new QLineEdit(logBox);
    filterEdit_->setObjectName(QStringLiteral("FilterEdit"));
    filterEdit_->setPlaceholderText(QStringLiteral("Number, name or company"));
    filterEdit_->setClearButtonEnabled(true);
    filterLabel->setBuddy(filterEdit_);
    // Routes the Find box's key presses through eventFilter below, where Enter is swallowed.
    filterEdit_->installEventFilter(this);
    grid_ = new QTableView(logBox);
    grid_->setObjectName(QStringLiteral("StringAlignGrid1"));
    // The model asks the table for its size and cells on every query, so rows and cells written
    // after construction show without copying the table.
    model_ = new TextTableModel(TextTableModel::Cells{[this] { return Table().RowCount(); },
                                                      [this] { return Table().ColumnCount(); },
                                                      [this](std::size_t column, std::size_t row) {
                                                          return Table().CellView(column, row);
                                                      }},
                                this);
    // The filter model gets its own cell reader into the same table, indexed by source row, to
    // match the filter text against the cells.
    filterModel_ = new CallFilterModel(
        [this](std::size_t column, std::size_t row) { return Table().CellView(column, row); }, this);
    filterModel_->setSourceModel(model_);
    grid_->setModel(filterModel_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSortingEnabled(false);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    // Fixed 18-pixel rows; the minimum is set too so the default size of 18 is not raised to a
    // larger style minimum.
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setSectionsClickable(false);
    // A minimum of 0 lets the widths in kColumnWidths apply even where they are below the header's
    // default minimum.
    grid_->horizontalHeader()->setMinimumSectionSize(0);
    for (std::size_t i = 0; i < kColumnWidths.size(); ++i) {
        grid_->horizontalHeader()->resizeSection(static_cast<int>(i), kColumnWidths[i]);
    }
    auto* filterLayout = new QHBoxLayout;
    filterLayout->addWidget(filterLabel);
    filterLayout->addWidget(filterEdit_, 1);
    auto* logLayout = new QVBoxLayout(logBox);
    logLayout->addLayout(filterLayout);
    logLayout->addWidget(grid_);

    // On a row: the calls with its number, from the grid's context menu and
    // the button below it.
    callsWithNumber_ = new QAction(QStringLiteral("Calls with this &Number"), grid_);
    callsWithNumber_->setObjectName(QStringLiteral("CallsWithNumberAction"));
    grid_->addAction(callsWithNumber_);
    grid_->setContextMenuPolicy(Qt::ActionsContextMenu);
    // The dial item starts hidden and is shown only once SetDialler gets a non-null dialler.
    dial_ = ui::AddDialAction(grid_);
    dial_->setVisible(false);
    listRules_ = ui::AddListRuleActions(grid_);

    auto* controlBox = new QGroupBox(QStringLiteral("Control"), this);
    auto* exportButton = new QPushButton(QStringLiteral("&Export to CSV file"), controlBox);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    callsWithNumberButton_ = new QPushButton(QStringLiteral("Calls with this &Number"), controlBox);
    callsWithNumberButton_->setObjectName(QStringLiteral("CallsWithNumberButton"));
    auto* controlLayout = new QHBoxLayout(controlBox);
    controlLayout->addWidget(callsWithNumberButton_);
    // The same items as the grid's menu, for the current row.
    blockButton_ = new QPushButton(listRules_.block->text(), controlBox);
    blockButton_->setObjectName(QStringLiteral("BlockButton"));
    allowButton_ = new QPushButton(listRules_.allow->text(), controlBox);
    allowButton_->setObjectName(QStringLiteral("AllowButton"));
    controlLayout->addWidget(blockButton_);
    controlLayout->addWidget(allowButton_);
    controlLayout->addWidget(exportButton);
    controlLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logBox, 1);
    layout->addWidget(controlBox);
    resize(kDesignedWidth, kDesignedHeight);

    connect(exportButton, &QPushButton::clicked, this, [this] { ui::Guarded(this, [this] { ExportClicked(); }); });
    connect(filterEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        ui::Guarded(this, [&] {
            filterModel_->SetFilterText(FromQString(text));
            // After the filter changes, the current row, if it is still in the filtered rows, is
            // scrolled back into view.
            if (grid_->currentIndex().isValid()) grid_->scrollTo(grid_->currentIndex());
            UpdateCallsWithNumber();
        });
    });
    // Shared by the context-menu item and the button: puts the current row's number into the Find
    // box, which filters the grid to it; with no number it does nothing.
    const auto showCurrent = [this] { ui::Guarded(this, [this] { ShowCallsWithNumber(CurrentNumber()); }); };
    connect(callsWithNumber_, &QAction::triggered, this, showCurrent);
    connect(callsWithNumberButton_, &QPushButton::clicked, this, showCurrent);
    connect(dial_, &QAction::triggered, this, [this] {
        ui::Guarded(this, [this] {
            if (dialler_ != nullptr) ui::DialFromList(this, *dialler_, CurrentNumber());
        });
    });
    // The request is passed by address, so the actions use whatever SetListRuleRequest stores
    // later, not the value at construction.
    listRules_.Connect(this, [this] { return CurrentNumber(); }, &listRuleRequest_);
    // The buttons fire the actions, so a button and its menu item run the same handler.
    connect(blockButton_, &QPushButton::clicked, listRules_.block, &QAction::trigger);
    connect(allowButton_, &QPushButton::clicked, listRules_.allow, &QAction::trigger);
    connect(grid_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] { UpdateCallsWithNumber(); });
    // A reset of the filter model can drop the current index, so the row actions are re-evaluated
    // then too.
    connect(filterModel_, &QAbstractItemModel::modelReset, this, [this] { UpdateCallsWithNumber(); });
    UpdateCallsWithNumber();

    // Rows go in through the model, so the grid is told before and after.
    Table().SetRowInsertHooks([this](std::size_t row) { model_->BeginTableRowInsert(row); },
                              [this] {
                                  // Counting the row here keeps shownRows_ equal to the table's
                                  // count. For example, 10 rows plus one inserted call gives 11,
                                  // so the next CallLogChanged sees 11 == 11 and only repaints
                                  // cells.
                                  model_->EndTableRowInsert();
                                  ++shownRows_;
                              });
}

TForm4::~TForm4() {
    // Clears the hooks first, so a row inserted during teardown does not call into a model that is
    // being deleted.
    Table().SetRowInsertHooks({}, {});
    // The grid reads the table through the model; both go before the table
    // does, so that nothing reads it while the window is taken down.
    delete grid_;
    delete model_;
}

void TForm4::CallLogChanged() {
    // Rows only ever come in at row 1, so the new ones are the top ones;
    // told so, the grid keeps its selection on the row it was on.
    const std::size_t rows = Table().RowCount();
    // A row count the grid was not told of, or a changed column count, falls back to
    // model_->Refresh(); otherwise every cell is marked changed so rewritten text shows while
    // selection and current row stay put.
    if (rows != shownRows_ || Table().ColumnCount() != static_cast<std::size_t>(model_->columnCount())) {
        model_->Refresh();
    } else {
        // With zero rows there is no valid index to name as the range, so nothing is emitted.
        if (model_->rowCount() > 0) {
            emit model_->dataChanged(model_->index(0, 0),
                                     model_->index(model_->rowCount() - 1, model_->columnCount() - 1));
        }
    }
    shownRows_ = rows;
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    // Enter in the Find box ends the typing there: it does not reach the
    // dialog, which would press its default button (the export).
    if (watched == filterEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Returning true consumes the key; every other event goes on to the base filter.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TForm4::SetNumberSettings(const NumberSettings& settings) {
    // With a country, the filter model can match digits typed in another written form of the same
    // number.
    filterModel_->SetNumberForms(NumberForms(settings.country));
}

void TForm4::ShowCallsWithNumber(const std::string& number) {
    // An empty number leaves the current filter as it is.
    if (number.empty()) return;
    filterEdit_->setText(ToQString(number));
}

std::string TForm4::CurrentNumber() const {
    // The grid's index belongs to the filter model, so it is mapped back to the source model's row
    // before the table is read.
    const QModelIndex current = filterModel_->mapToSource(grid_->currentIndex());
    if (!current.isValid()) return {};
    // The table's Cell is read one row below the source row: source row 0 reads table row 1.
    return Table().Cell(CALL_LOG_NUMBER, static_cast<std::size_t>(current.row()) + 1);
}

void TForm4::UpdateCallsWithNumber() {
    const bool hasNumber = !CurrentNumber().empty();
    callsWithNumber_->setEnabled(hasNumber);
    callsWithNumberButton_->setEnabled(hasNumber);
    // Block and allow are offered only while a list-rule request is set; the current number
    // decides their state.
    listRules_.Update(static_cast<bool>(listRuleRequest_), CurrentNumber());
    blockButton_->setVisible(listRules_.block->isVisible());
    blockButton_->setEnabled(listRules_.block->isEnabled());
    allowButton_->setVisible(listRules_.allow->isVisible());
    allowButton_->setEnabled(listRules_.allow->isEnabled());
}

void TForm4::SetListRuleRequest(ListRuleRequest request) {
    listRuleRequest_ = std::move(request);
    UpdateCallsWithNumber();
}

void TForm4::ExportClicked() {
    // An empty name means the user cancelled the save dialog.
    const QString chosen = ui::AskSaveFileName(this, QStringLiteral("*.csv"), QStringLiteral("csv"));
    if (chosen.isEmpty()) return;
    // The export is calls.log's bytes as they are now, under the chosen name.
    if (const std::optional<std::string> notice = Table().SaveCallLog(QFile::encodeName(chosen).toStdString())) {
        ui::ShowMessage(this, *notice);
    }
}

void TForm4::SetDialler(ProgramDialler* dialler) {
    dialler_ = dialler;
    dial_->setVisible(dialler_ != nullptr);
}

// Runs the dialog's own event loop and returns exec()'s result code.
int TForm4::ShowModal() { return exec(); }
