/*
 * Shows a text table to Qt views through three callbacks: row count, column count and cell text.
 * The constructor taking a vector source wraps it in such callbacks, so both constructors share
 * one path. Model row n reads table row n + 1, leaving row 0 for the horizontal header. The owner
 * calls Refresh, BeginTableRowInsert and EndTableRowInsert, or TableCellChanged around its own
 * edits so views re-read.
 */
#include "app/windows/TextTableModel.h"

#include "app/windows/QtText.h"

// rows() is called again on every read, so the model follows the current vector; the width comes
// from row 0, and a cell beyond a shorter row reads as empty.
TextTableModel::TextTableModel(RowsSource rows, QObject* parent)
    : TextTableModel(Cells{[rows] { return rows().size(); },
                           [rows] {
                               const Rows& r = rows();
                               return r.empty() ? std::size_t{0} : r[0].size();
                           },
                           [rows](std::size_t column, std::size_t row) -> std::string_view {
                               const Rows& r = rows();
                               return column < r[row].size() ? std::string_view(r[row][column]) : std::string_view();
                           }},
                     parent) {}

TextTableModel::TextTableModel(Cells cells, QObject* parent) : QAbstractTableModel(parent), cells_(std::move(cells)) {}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    const std::size_t rows = cells_.rowCount();
    // A table holding only its header (1 row) gives 0 model rows; an empty table also gives 0, so
    // the subtraction never wraps.
    return rows == 0 ? 0 : static_cast<int>(rows - 1);
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    return cells_.rowCount() == 0 ? 0 : static_cast<int>(cells_.columnCount());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const auto row = static_cast<std::size_t>(index.row()) + 1;
    const auto column = static_cast<std::size_t>(index.column());
    if (row >= cells_.rowCount() || column >= cells_.columnCount()) return {};
    const std::string_view text = cells_.cell(column, row);
    // An empty cell gives no tooltip at all, not an empty one.
    if (role == Qt::ToolTipRole && text.empty()) return {};
    return ToQString(text);
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0) return {};
    // Row headers are numbered from 1.
    if (orientation == Qt::Vertical) return section + 1;
    const auto column = static_cast<std::size_t>(section);
    if (cells_.rowCount() == 0 || column >= cells_.columnCount()) return {};
    return ToQString(cells_.cell(column, 0));
}

Qt::ItemFlags TextTableModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;  // never editable
}

void TextTableModel::Refresh() {
    beginResetModel();
    endResetModel();
}

void TextTableModel::BeginTableRowInsert(std::size_t tableRow) {
    // Needs tableRow >= 1: table row 1, the first under the header, is model row 0.
    const int row = static_cast<int>(tableRow - 1);
    beginInsertRows(QModelIndex(), row, row);
}

void TextTableModel::EndTableRowInsert() { endInsertRows(); }

void TextTableModel::TableCellChanged(std::size_t column, std::size_t tableRow) {
    // A header cell has no model index, so its change goes out as headerDataChanged for that one
    // column.
    if (tableRow == 0) {
        emit headerDataChanged(Qt::Horizontal, static_cast<int>(column), static_cast<int>(column));
        return;
    }
    const QModelIndex at = index(static_cast<int>(tableRow - 1), static_cast<int>(column));
    emit dataChanged(at, at, {Qt::DisplayRole});
}
