#include "app/windows/TextTableModel.h"

#include "app/windows/QtText.h"

TextTableModel::TextTableModel(RowsSource rows, QObject* parent) : QAbstractTableModel(parent), rows_(std::move(rows)) {}

int TextTableModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    const Rows& rows = rows_();
    return rows.empty() ? 0 : static_cast<int>(rows.size() - 1);
}

int TextTableModel::columnCount(const QModelIndex& parent) const {
    if (parent.isValid()) return 0;
    const Rows& rows = rows_();
    return rows.empty() ? 0 : static_cast<int>(rows[0].size());
}

QVariant TextTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) return {};
    const Rows& rows = rows_();
    const auto row = static_cast<std::size_t>(index.row()) + 1;
    const auto column = static_cast<std::size_t>(index.column());
    if (row >= rows.size() || column >= rows[row].size()) return {};
    const std::string& text = rows[row][column];
    if (role == Qt::ToolTipRole && text.empty()) return {};
    return ToQString(text);
}

QVariant TextTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole || section < 0) return {};
    if (orientation == Qt::Vertical) return section + 1;
    const Rows& rows = rows_();
    const auto column = static_cast<std::size_t>(section);
    if (rows.empty() || column >= rows[0].size()) return {};
    return ToQString(rows[0][column]);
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
    const int row = static_cast<int>(tableRow - 1);
    beginInsertRows(QModelIndex(), row, row);
}

void TextTableModel::EndTableRowInsert() { endInsertRows(); }

void TextTableModel::TableCellChanged(std::size_t column, std::size_t tableRow) {
    if (tableRow == 0) {
        emit headerDataChanged(Qt::Horizontal, static_cast<int>(column), static_cast<int>(column));
        return;
    }
    const QModelIndex at = index(static_cast<int>(tableRow - 1), static_cast<int>(column));
    emit dataChanged(at, at, {Qt::DisplayRole});
}
