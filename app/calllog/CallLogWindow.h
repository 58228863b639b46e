#pragma once
// The call-log window: the call log's grid and "&Export to CSV file". It
// owns the CallLogTable for the whole run and loads calls.log while it is
// created. The main window changes the table as calls happen, also while
// this window is open, and tells the window afterwards.
#include <QDialog>
#include <optional>
#include <string>

#include "app/calllog/CallLogTable.h"

class QTableView;
class TextTableModel;

class TForm4 : public QDialog {
    Q_OBJECT
public:
    // Creates the window and loads calls.log from `programFolder` (with a
    // trailing '/') when it exists.
    explicit TForm4(std::string programFolder, QWidget* parent = nullptr);
    ~TForm4() override;

    // The message to show once the program runs ("Cannot open file ..."
    // when calls.log could not be read), or none.
    const std::optional<std::string>& StartupMessage() const { return startupMessage_; }

    // The table, for the main window's call handlers.
    CallLogTable& Table() { return table_; }
    const CallLogTable& Table() const { return table_; }

    // The table changed (rows inserted at row 1, cells written): the grid
    // shows it, its selection staying on the call it was on.
    void CallLogChanged();

    // Saves calls.log in the program folder. Throws UserError "Cannot
    // create file ..." on failure; returns a notice for the user when an
    // unreadable old calls.log was moved aside.
    [[nodiscard]] std::optional<std::string> SaveCallLog();

    std::string CallLogPath() const { return programFolder_ + kCallLogFileName; }

    // Shows the window modally and returns when it is closed.
    int ShowModal();

private:
    void ExportClicked();

    std::string programFolder_;
    CallLogTable table_;
    std::optional<std::string> startupMessage_;
    QTableView* grid_ = nullptr;
    TextTableModel* model_ = nullptr;
    // The table's row count as the grid last knew it.
    std::size_t shownRows_ = 0;
};
