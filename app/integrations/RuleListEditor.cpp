/*
 * Shows one rule list file in a two-column tree and edits it through the list editing functions.
 * Reload reads the file into rules_, fills the tree in the same order, and shows skipped lines or
 * a read failure in the note. Add, ChangeLabel and Remove each go through Change, which calls the
 * editing function, reloads, and then shows any failure. Row i of the tree is rules_[i], which
 * SelectedRule relies on. While readable_ is false, all three editing buttons stay disabled.
 */
#include "app/integrations/RuleListEditor.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <system_error>

#include "app/blocking/ListEditing.h"
#include "app/blocking/ListReader.h"
#include "app/files/FileIo.h"
#include "app/files/UserError.h"
#include "app/windows/QtText.h"

namespace {

// The number as a rule holds it: its digits, a prefix with its '*'.
QString RuleNumberText(const ListRule& rule) {
    return QString::fromLatin1(rule.digits) + (rule.prefix ? QStringLiteral("*") : QString());
}

// The skipped lines, a few of them named: a long list of them belongs in
// the file, not in the window.
QString SkippedLines(const std::vector<ListProblem>& problems) {
    // With five problems, three lines are named and the last line reads "and 2 more lines are
    // skipped."
    constexpr std::size_t kNamed = 3;
    QStringList lines;
    for (std::size_t i = 0; i < problems.size() && i < kNamed; ++i)
        lines << QStringLiteral("Line %1 is skipped: %2").arg(problems[i].line).arg(ToQString(problems[i].reason));
    if (problems.size() > kNamed) lines << QStringLiteral("and %1 more lines are skipped.").arg(problems.size() - kNamed);
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

RuleListEditor::RuleListEditor(const QString& title, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* heading = new QLabel(title, this);
    layout->addWidget(heading);

    List = new QTreeWidget(this);
    List->setColumnCount(2);
    List->setHeaderLabels({QStringLiteral("Number"), QStringLiteral("Label")});
    List->setRootIsDecorated(false);
    List->setUniformRowHeights(true);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->header()->resizeSection(0, 150);
    heading->setBuddy(List);
    layout->addWidget(List, 1);

    auto* fields = new QHBoxLayout;
    NumberEdit = new QLineEdit(this);
    NumberEdit->setPlaceholderText(QStringLiteral("Number, or prefix*"));
    NumberEdit->setMaximumWidth(150);
    LabelEdit = new QLineEdit(this);
    LabelEdit->setPlaceholderText(QStringLiteral("Label (optional)"));
    AddButton = new QPushButton(QStringLiteral("Add"), this);
    ChangeLabelButton = new QPushButton(QStringLiteral("Change Label"), this);
    RemoveButton = new QPushButton(QStringLiteral("Remove"), this);
    // Turned off so that none of these buttons becomes the dialog's default button when it takes
    // the focus.
    for (QPushButton* button : {AddButton, ChangeLabelButton, RemoveButton}) button->setAutoDefault(false);
    fields->addWidget(NumberEdit);
    fields->addWidget(LabelEdit, 1);
    fields->addWidget(AddButton);
    fields->addWidget(ChangeLabelButton);
    fields->addWidget(RemoveButton);
    layout->addLayout(fields);

    Note = new QLabel(this);
    Note->setTextFormat(Qt::PlainText);
    Note->setWordWrap(true);
    Note->setStyleSheet(QStringLiteral("color: #A00000;"));
    Note->hide();
    layout->addWidget(Note);

    // The filter sees Enter in both fields before the line edit passes it on to the window.
    NumberEdit->installEventFilter(this);
    LabelEdit->installEventFilter(this);
    connect(AddButton, &QPushButton::clicked, this, [this] { Add(); });
    connect(ChangeLabelButton, &QPushButton::clicked, this, [this] { ChangeLabel(); });
    connect(RemoveButton, &QPushButton::clicked, this, [this] { Remove(); });
    connect(List, &QTreeWidget::itemSelectionChanged, this, [this] { SelectionChanged(); });
    SelectionChanged();
}

bool RuleListEditor::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == NumberEdit || watched == LabelEdit) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Enter is swallowed even when nothing is added (an empty number or an unreadable
            // file), so it never reaches the window.
            if (!NumberEdit->text().trimmed().isEmpty() && AddButton->isEnabled()) Add();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void RuleListEditor::SetFile(const std::string& path, ToNationalForm toNational) {
    path_ = path;
    toNational_ = std::move(toNational);
    Reload();
}

void RuleListEditor::Reload() {
    rules_.clear();
    // Cleared first, so a failed read leaves an empty list rather than the rules read before.
    readable_ = true;
    QString note;
    try {
        // With no path yet or no file on disk, the list is empty, readable_ stays true and Add
        // stays enabled.
        if (!path_.empty() && PathExists(path_)) {
            RuleList read = ReadRuleList(ReadFileBytes(path_), toNational_);
            rules_ = std::move(read.rules);
            note = SkippedLines(read.problems);
        }
    } catch (const std::system_error& failure) {
        // A file that exists but cannot be read turns off every editing button, so nothing is
        // written over it.
        readable_ = false;
        note = QStringLiteral("%1 cannot be read (%2); it blocks nothing and is not changed here.")
                   .arg(QString::fromLocal8Bit(path_), QString::fromLocal8Bit(failure.code().message()));
    }
    List->clear();
    for (const ListRule& rule : rules_)
        List->addTopLevelItem(new QTreeWidgetItem(QStringList{RuleNumberText(rule), ToQString(rule.label)}));
    ShowNote(note);
    AddButton->setEnabled(readable_);
    // The tree was just rebuilt without a selection, so this disables Change Label and Remove
    // again.
    SelectionChanged();
}

const ListRule* RuleListEditor::SelectedRule() const {
    const QList<QTreeWidgetItem*> selected = List->selectedItems();
    if (selected.isEmpty()) return nullptr;
    const int row = List->indexOfTopLevelItem(selected.front());
    // Guards against a tree and rules_ out of step; Reload adds one row per rule in the same
    // order.
    if (row < 0 || static_cast<std::size_t>(row) >= rules_.size()) return nullptr;
    return &rules_[static_cast<std::size_t>(row)];
}

void RuleListEditor::SelectionChanged() {
    const ListRule* rule = SelectedRule();
    ChangeLabelButton->setEnabled(rule != nullptr && readable_);
    RemoveButton->setEnabled(rule != nullptr && readable_);
    // Filling the fields from the chosen rule lets the user edit its label and press Change Label;
    // with no selection the fields keep what was typed.
    if (rule != nullptr) {
        NumberEdit->setText(RuleNumberText(*rule));
        LabelEdit->setText(ToQString(rule->label));
    }
}

void RuleListEditor::Change(const std::function<void()>& change) {
    QString failure;
    try {
        change();
    } catch (const UserError& error) {
        failure = ToQString(error.what());
    } catch (const std::system_error& error) {
        failure = QStringLiteral("%1 cannot be changed (%2).")
                      .arg(QString::fromLocal8Bit(path_), QString::fromLocal8Bit(error.code().message()));
    }
    // Reload runs after success and failure alike, so the list always shows the file; the failure
    // is shown after it because Reload replaces the note.
    Reload();
    if (!failure.isEmpty()) ShowNote(failure);
}

void RuleListEditor::Add() {
    const std::string number = FromQString(NumberEdit->text());
    const std::string label = FromQString(LabelEdit->text());
    bool added = false;
    Change([&] {
        AddRuleToListFile(path_, number, label, toNational_);
        added = true;
    });
    // After a failure the fields keep their text, so the user can correct the number.
    if (added) {
        NumberEdit->clear();
        LabelEdit->clear();
    }
}

void RuleListEditor::ChangeLabel() {
    const ListRule* rule = SelectedRule();
    if (rule == nullptr) return;
    // Copied because the pointer points into rules_, which Reload clears.
    const ListRule chosen = *rule;
    const std::string label = FromQString(LabelEdit->text());
    Change([&] { ChangeRuleLabelInListFile(path_, chosen, label, toNational_); });
}

void RuleListEditor::Remove() {
    const ListRule* rule = SelectedRule();
    if (rule == nullptr) return;
    const ListRule chosen = *rule;
    Change([&] { RemoveRuleFromListFile(path_, chosen, toNational_); });
}

void RuleListEditor::ShowNote(const QString& text) {
    Note->setText(text);
    // An empty text hides the note, so a Reload with nothing skipped hides an earlier message.
    Note->setVisible(!text.isEmpty());
}
