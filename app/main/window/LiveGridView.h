#pragma once
#include <QTableView>

// The live call grid's view. It tells apart the user's own selection from
// the current cell a Qt view sets by itself when it first gets the focus,
// which is nobody's choice and must not enable "&Add Selected Number".
class LiveGridView : public QTableView {
    Q_OBJECT
public:
    using QTableView::QTableView;

signals:
    // The user made the row at `viewRow` (a row of the view) current.
    void UserSelectedRow(int viewRow);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyboardSearch(const QString&) override {}

private:
    bool settingFocus_ = false;
    bool currentFromUser_ = false;  // the current cell is one the user chose
};
