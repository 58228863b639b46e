#pragma once
// The phone-book grid: a read-only table view that reports what the phone
// book's own rules act on instead of doing Qt's own sorting and keyboard
// search. It tells apart moves of the current cell that the user (or the
// program) made from the one Qt makes by itself when the grid first gets the
// focus, which selects nothing.
#include <QTableView>

class PhoneBookGrid : public QTableView {
    Q_OBJECT
public:
    explicit PhoneBookGrid(QWidget* parent = nullptr);

    // Makes model row `row` current and selected; reported as a move.
    void MoveToRow(int row);

signals:
    // The current cell moved to model row `row`, or the user selected the
    // row of the current cell.
    void CurrentRowMoved(int row);
    // A column title was clicked; `secondary` for the secondary mouse button.
    void TitleClicked(int column, bool secondary);
    // A printable character was typed (Windows-1252).
    void CharacterTyped(char typed);

protected:
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyboardSearch(const QString& search) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool focusArriving_ = false;
};
