#include "app/phonebook/AddEntryDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/phonebook/PhoneBookTable.h"
#include "app/phonebook/PhoneBookWindow.h"
#include "app/windows/ErrorBoundary.h"
#include "app/windows/QtText.h"
#include "app/windows/UserDialogs.h"

namespace {

struct Field {
    const char* label;
    PhoneBookColumn column;
    bool bold;
};

// Top to bottom, Edit1 to Edit10; the number comes first, the name second.
constexpr std::array<Field, TForm9::kFieldCount> kFields = {{
    {"Phone Number", PHONE_BOOK_NUMBER, true},
    {"Name", PHONE_BOOK_NAME, true},
    {"Company", PHONE_BOOK_COMPANY, false},
    {"Address 1", PHONE_BOOK_ADDRESS1, false},
    {"Address 2 ", PHONE_BOOK_ADDRESS2, false},
    {"Town", PHONE_BOOK_TOWN, false},
    {"County", PHONE_BOOK_COUNTY, false},
    {"Postcode", PHONE_BOOK_POSTCODE, false},
    {"Note 1", PHONE_BOOK_NOTE1, false},
    {"Note 2", PHONE_BOOK_NOTE2, false},
}};

constexpr std::size_t kCountyField = 6;
constexpr int kFieldWidth = 260;
constexpr int kCountyWidth = 140;

}  // namespace

TForm9::TForm9(TForm5& book, QWidget* parent) : QDialog(parent), book_(&book) {
    setObjectName(QStringLiteral("TForm9"));
    setWindowTitle(QStringLiteral("ADD ENTRY TO PHONE BOOK"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    auto* fields = new QGridLayout;
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        auto* label = new QLabel(QString::fromLatin1(kFields[i].label), this);
        label->setTextFormat(Qt::PlainText);
        if (kFields[i].bold) {
            QFont font = label->font();
            font.setBold(true);
            label->setFont(font);
        }
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("Edit%1").arg(i + 1));
        edit->setFixedWidth(i == kCountyField ? kCountyWidth : kFieldWidth);
        label->setBuddy(edit);
        edits_[i] = edit;
        const int row = static_cast<int>(i);
        fields->addWidget(label, row, 0);
        fields->addWidget(edit, row, 1, Qt::AlignLeft);
    }

    auto* addButton = new QPushButton(QStringLiteral("&Add"), this);
    addButton->setObjectName(QStringLiteral("AddButton"));
    addButton->setAutoDefault(false);
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    cancelButton->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(addButton);
    buttons->addWidget(cancelButton);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    for (std::size_t i = 1; i < edits_.size(); ++i) setTabOrder(edits_[i - 1], edits_[i]);
    setTabOrder(edits_.back(), addButton);
    setTabOrder(addButton, cancelButton);

    connect(addButton, &QPushButton::clicked, this, [this] { ui::Guarded(this, [this] { AddClicked(); }); });
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    book.SetAddEntryDialog(this);
}

void TForm9::Prepare(const std::string& number) {
    for (QLineEdit* edit : edits_) edit->clear();
    edits_[0]->setText(ToQString(number));
    edits_[0]->setFocus();
}

int TForm9::ShowModalWithNumber(const std::string& number) {
    Prepare(number);
    return exec();
}

void TForm9::AddClicked() {
    // A number and a name are needed; what was typed stays for the user to
    // complete. A field of spaces counts as filled.
    if (edits_[0]->text().isEmpty() || edits_[1]->text().isEmpty()) {
        ui::ShowMessage(this, "Please enter a number & name");
        return;
    }
    PhoneBookEntry entry(kPhoneBookColumns);
    for (std::size_t i = 0; i < kFields.size(); ++i) entry[kFields[i].column] = FromQString(edits_[i]->text());
    accept();
    if (book_ != nullptr) book_->AddEntry(std::move(entry));
}
