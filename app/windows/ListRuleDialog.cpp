/*
 * A modal dialog that shows a number about to become a block or allow rule and asks for an
 * optional label. The kind chooses the title, the explanation, the placeholder and the button
 * text. For a block rule whose number a phone-book entry or contact already names, a red note
 * warns that the book wins. AskListRuleLabel runs the dialog with exec and returns the trimmed
 * label when it is accepted, or nullopt otherwise.
 */
#include "app/windows/ListRuleDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/windows/QtText.h"

ListRuleDialog::ListRuleDialog(ListKind kind, const std::string& number, bool bookNamesIt, QWidget* parent)
    : QDialog(parent) {
    const bool block = kind == ListKind::Block;
    setWindowTitle(block ? QStringLiteral("Block this Number") : QStringLiteral("Allow this Number"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    auto* what = new QLabel(block ? QStringLiteral("Calls from this number will be answered and hung up at once, "
                                                   "without ringing.")
                                  : QStringLiteral("Calls from this number will always ring, whatever the block "
                                                   "list holds."),
                            this);
    what->setWordWrap(true);
    what->setMinimumWidth(360);
    layout->addWidget(what);

    auto* form = new QFormLayout;
    NumberText = new QLabel(ToQString(number), this);
    // Plain text keeps characters such as "<" in the number from being read as markup. Making it
    // selectable lets the user copy the number.
    NumberText->setTextFormat(Qt::PlainText);
    NumberText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = NumberText->font();
    bold.setBold(true);
    NumberText->setFont(bold);
    form->addRow(QStringLiteral("Number:"), NumberText);
    LabelEdit = new QLineEdit(this);
    LabelEdit->setMinimumWidth(240);
    LabelEdit->setPlaceholderText(block ? QStringLiteral("optional, such as Survey calls")
                                        : QStringLiteral("optional, such as Doctor"));
    auto* labelName = new QLabel(QStringLiteral("&Label:"), this);
    // The buddy makes the "&L" shortcut in the caption move focus to the label edit.
    labelName->setBuddy(LabelEdit);
    form->addRow(labelName, LabelEdit);
    layout->addLayout(form);

    // The note is built only for a block rule; for an allow rule, bookNamesIt has no effect.
    if (block && bookNamesIt) {
        BookNote = new QLabel(QStringLiteral("A phone-book entry or a contact names this number, so its calls "
                                             "keep ringing: the book wins until the entry is removed."),
                              this);
        BookNote->setWordWrap(true);
        BookNote->setStyleSheet(QStringLiteral("color: #A00000;"));
        layout->addWidget(BookNote);
    }

    auto* buttons = new QDialogButtonBox(this);
    // AcceptRole makes this custom button emit accepted. As the default button, it also answers
    // Enter pressed in the label edit.
    AddButton = buttons->addButton(block ? QStringLiteral("&Block") : QStringLiteral("&Allow"),
                                   QDialogButtonBox::AcceptRole);
    AddButton->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Focus starts in the label edit, so the user can type a label at once.
    LabelEdit->setFocus();
}

// Trimming turns a label of only spaces into an empty string.
std::string ListRuleDialog::Label() const { return FromQString(LabelEdit->text().trimmed()); }

std::optional<std::string> AskListRuleLabel(QWidget* parent, ListKind kind, const std::string& number,
                                            bool bookNamesIt) {
    ListRuleDialog dialog(kind, number, bookNamesIt, parent);
    // Any result other than Accepted, including Escape or the title bar's close box, gives
    // nullopt. An accepted dialog with an empty label therefore stays distinct from a cancelled
    // one.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.Label();
}
