#pragma once
// A read-only Qt table model over one of the program's text tables (the call
// log, the phone book, the live call grid): row 0 of the table is the header,
// rows 1 and on are the model's rows 0 and on. The table stays the owner of
// its texts; the model only reads them, makes a QString only for the cells a
// view asks for, and tells the views what changed.
#include <QAbstractTableModel>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TextTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    using Rows = std::vector<std::vector<std::string>>;
    using RowsSource = std::function<const Rows&()>;

    // A table read cell by cell: its size and a cell's text by column and
    // row (the text needs to stay valid only until the next call).
    struct Cells {
        std::function<std::size_t()> rowCount;
        std::function<std::size_t()> columnCount;
        std::function<std::string_view(std::size_t column, std::size_t row)> cell;
    };

    explicit TextTableModel(RowsSource rows, QObject* parent = nullptr);
    explicit TextTableModel(Cells cells, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The table changed in a way the model was not told about cell by cell.
    void Refresh();
    // A row is about to go in at table row `tableRow` (>= 1), and it is in:
    // the views are told before and after the table changes, as Qt's model
    // contract wants.
    void BeginTableRowInsert(std::size_t tableRow);
    void EndTableRowInsert();
    // The cell at table column `column`, table row `tableRow` was just written
    // (row 0 is the header).
    void TableCellChanged(std::size_t column, std::size_t tableRow);

private:
    Cells cells_;
};
