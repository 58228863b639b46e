#pragma once
// "Block this Number..." and "Allow this Number...": a small dialog that
// shows the number and asks for an optional label for the rule. When the
// phone book names a number that is about to be blocked, it says that the
// book wins: the calls keep ringing until the entry is removed.
#include <QDialog>
#include <optional>
#include <string>

#include "app/blocking/ListRequests.h"

class QLabel;
class QLineEdit;
class QPushButton;

class ListRuleDialog : public QDialog {
    Q_OBJECT
public:
    // `number` in Windows-1252, as the row shows it.
    ListRuleDialog(ListKind kind, const std::string& number, bool bookNamesIt, QWidget* parent = nullptr);

    // The label typed, without the blanks around it (Windows-1252).
    std::string Label() const;

    QLabel* NumberText = nullptr;
    QLineEdit* LabelEdit = nullptr;
    QLabel* BookNote = nullptr;  // only when the book names a number to block
    QPushButton* AddButton = nullptr;
};

// Shows the dialog modally: the label (maybe empty) when the user adds the
// rule, nothing when the dialog was cancelled.
std::optional<std::string> AskListRuleLabel(QWidget* parent, ListKind kind, const std::string& number,
                                            bool bookNamesIt);
