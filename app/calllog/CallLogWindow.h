#pragma once
// The call-log window: the call log's grid with a filter box above it that
// finds calls by number, name or company, "Calls with this Number" on a row,
// and "&Export to CSV file", a view over the program's CallLogStore. The call handlers change the table as
// calls happen, also while this window is open, and tell the window
// afterwards.
#include <QDialog>
#include <optional>
#include <string>

#include "app/calllog/CallLogStore.h"
#include "app/numbers/NumberSettings.h"
#include "app/windows/ListRuleActions.h"

class CallFilterModel;
class ProgramDialler;
class QAction;
class QLineEdit;
class QPushButton;
class QTableView;
class TextTableModel;

class TForm4 : public QDialog {
    Q_OBJECT
public:
    // Creates the window over `store`, which outlives it.
    explicit TForm4(CallLogStore& store, QWidget* parent = nullptr);
    ~TForm4() override;

    CallLogTable& Table() { return store_.Table(); }
    const CallLogTable& Table() const { return store_.Table(); }

    // Cells of the table were written (rows come in through the model as
    // they are inserted): the grid shows them, its selection staying on the
    // call it was on.
    void CallLogChanged();

    // Saves calls.log in the program folder. Throws UserError "Cannot
    // create file ..." on failure; returns a notice for the user when an
    // unreadable old calls.log was moved aside.
    [[nodiscard]] std::optional<std::string> SaveCallLog() { return store_.Save(); }

    std::string CallLogPath() const { return store_.Path(); }

    // How numbers are compared: with a country, digits typed into the filter
    // also find the same number written another way. No country by default.
    void SetNumberSettings(const NumberSettings& settings);

    // Sets the filter to `number` (Windows-1252): the grid shows the calls
    // with it. The window is not shown by this.
    void ShowCallsWithNumber(const std::string& number);

    // What "&Dial…" on a row dials through; without one the item is not
    // offered. The dialler outlives the window.
    void SetDialler(ProgramDialler* dialler);

    // What "Block this Number…" and "Allow this Number…" on a row do with
    // its number (ask for a label and add the rule); without it the items
    // are not offered.
    void SetListRuleRequest(ListRuleRequest request);

    // Shows the window modally and returns when it is closed.
    int ShowModal();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ExportClicked();
    // The call-log number of the grid's current row; empty without one.
    std::string CurrentNumber() const;
    void UpdateCallsWithNumber();

    CallLogStore& store_;
    QTableView* grid_ = nullptr;
    TextTableModel* model_ = nullptr;
    CallFilterModel* filterModel_ = nullptr;
    QLineEdit* filterEdit_ = nullptr;
    QAction* callsWithNumber_ = nullptr;
    QPushButton* callsWithNumberButton_ = nullptr;
    QAction* dial_ = nullptr;
    ProgramDialler* dialler_ = nullptr;
    ui::ListRuleActions listRules_;
    QPushButton* blockButton_ = nullptr;
    QPushButton* allowButton_ = nullptr;
    ListRuleRequest listRuleRequest_;
    // The table's row count as the grid last knew it.
    std::size_t shownRows_ = 0;
};
