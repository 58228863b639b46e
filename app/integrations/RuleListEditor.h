#pragma once
// One list file of call blocking (blocklist.txt or allowlist.txt) in the
// Integrations window: its rules as number and label, a number and a label
// field, and Add, Change Label and Remove. Every change goes to the file at
// once through the list editing, which keeps the file's other lines
// (comments, blank lines, lines the reader skips) as they were; the file is
// read again after each change, so the list shows what the file now holds.
// A number that cannot be a rule, or a file that cannot be written, is
// named under the list; a file that exists but cannot be read is never
// written.
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "app/blocking/ListRule.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

class RuleListEditor : public QWidget {
    Q_OBJECT
public:
    RuleListEditor(const QString& title, QWidget* parent = nullptr);

    // The file (its full path) and how rules written with a country code
    // are read; reads the file now.
    void SetFile(const std::string& path, ToNationalForm toNational);
    // Reads the file again as it is now on disk.
    void Reload();

    // The rules as the list shows them, in file order.
    const std::vector<ListRule>& Rules() const { return rules_; }

    QTreeWidget* List = nullptr;  // columns: Number, Label
    QLineEdit* NumberEdit = nullptr;
    QLineEdit* LabelEdit = nullptr;
    QPushButton* AddButton = nullptr;
    QPushButton* ChangeLabelButton = nullptr;
    QPushButton* RemoveButton = nullptr;
    QLabel* Note = nullptr;  // what went wrong, and the lines the reader skips

protected:
    // Enter in the number or label field adds the rule; it does not reach
    // the window, which would close.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Add();
    void ChangeLabel();
    void Remove();
    void SelectionChanged();
    // Runs `change` on the file, then reads it again; a failure is named
    // in the note (after the reload, which would clear it).
    void Change(const std::function<void()>& change);
    void ShowNote(const QString& text);
    const ListRule* SelectedRule() const;

    std::string path_;
    ToNationalForm toNational_;
    std::vector<ListRule> rules_;
    bool readable_ = true;
};
