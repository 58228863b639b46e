#include "app/calllog/CallLogWindow.h"

#include <QFile>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <array>
#include <utility>

#include "app/windows/ErrorBoundary.h"
#include "app/windows/TextTableModel.h"
#include "app/windows/UserDialogs.h"

namespace {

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

    shownRows_ = Table().RowCount();

    auto* logBox = new QGroupBox(QStringLiteral("Call Log"), this);
    grid_ = new QTableView(logBox);
    grid_->setObjectName(QStringLiteral("StringAlignGrid1"));
    model_ = new TextTableModel(TextTableModel::Cells{[this] { return Table().RowCount(); },
                                                      [this] { return Table().ColumnCount(); },
                                                      [this](std::size_t column, std::size_t row) {
                                                          return Table().CellView(column, row);
                                                      }},
                                this);
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSortingEnabled(false);
    grid_->setWordWrap(false);
    grid_->verticalHeader()->hide();
    grid_->verticalHeader()->setMinimumSectionSize(kRowHeight);
    grid_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    grid_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid_->horizontalHeader()->setStretchLastSection(false);
    grid_->horizontalHeader()->setHighlightSections(false);
    grid_->horizontalHeader()->setSectionsClickable(false);
    grid_->horizontalHeader()->setMinimumSectionSize(0);
    for (std::size_t i = 0; i < kColumnWidths.size(); ++i) {
        grid_->horizontalHeader()->resizeSection(static_cast<int>(i), kColumnWidths[i]);
    }
    auto* logLayout = new QVBoxLayout(logBox);
    logLayout->addWidget(grid_);

    auto* controlBox = new QGroupBox(QStringLiteral("Control"), this);
    auto* exportButton = new QPushButton(QStringLiteral("&Export to CSV file"), controlBox);
    exportButton->setObjectName(QStringLiteral("ExportButton"));
    auto* controlLayout = new QHBoxLayout(controlBox);
    controlLayout->addWidget(exportButton);
    controlLayout->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(logBox, 1);
    layout->addWidget(controlBox);
    resize(kDesignedWidth, kDesignedHeight);

    connect(exportButton, &QPushButton::clicked, this, [this] { ui::Guarded(this, [this] { ExportClicked(); }); });

    // Rows go in through the model, so the grid is told before and after.
    Table().SetRowInsertHooks([this](std::size_t row) { model_->BeginTableRowInsert(row); },
                              [this] {
                                  model_->EndTableRowInsert();
                                  ++shownRows_;
                              });
}

TForm4::~TForm4() {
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
    if (rows != shownRows_ || Table().ColumnCount() != static_cast<std::size_t>(model_->columnCount())) {
        model_->Refresh();
    } else {
        if (model_->rowCount() > 0) {
            emit model_->dataChanged(model_->index(0, 0),
                                     model_->index(model_->rowCount() - 1, model_->columnCount() - 1));
        }
    }
    shownRows_ = rows;
}

void TForm4::ExportClicked() {
    const QString chosen = ui::AskSaveFileName(this, QStringLiteral("*.csv"), QStringLiteral("csv"));
    if (chosen.isEmpty()) return;
    // The export is calls.log's bytes as they are now, under the chosen name.
    if (const std::optional<std::string> notice = Table().SaveCallLog(QFile::encodeName(chosen).toStdString())) {
        ui::ShowMessage(this, *notice);
    }
}

int TForm4::ShowModal() { return exec(); }
