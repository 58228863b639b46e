#include "app/phonebook/AddEntryDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "app/phonebook/PhoneBookTable.h"
#include "app/windows/ErrorBoundary.h"
#include "app/windows/QtText.h"
#include "app/windows/UserDialogs.h"
#include "platform/objectmodel/Cp1252.h"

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

// The characters of `text` that phonebook.log, kept in Windows-1252, cannot
// hold; saved, each would turn into '?'.
std::u32string UnstorableCharacters(const QString& text) {
    return automation::CharactersOutsideCp1252(
        std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

// Names the field and each character in quotes: "Ł", or "Ł" and "ź", or
// "a", "b" and "c".
QString UnstorableMessage(const char* label, const std::u32string& characters) {
    QString list;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (i > 0) list += i + 1 == characters.size() ? QStringLiteral(" and ") : QStringLiteral(", ");
        list += QLatin1Char('"') + QString::fromUcs4(&characters[i], 1) + QLatin1Char('"');
    }
    const bool one = characters.size() == 1;
    return QStringLiteral("The %1 field holds %2, which the phone book cannot store. Please replace %3.")
        .arg(QString::fromLatin1(label).trimmed(), list, one ? QStringLiteral("it") : QStringLiteral("them"));
}

}  // namespace

TForm9::TForm9(QWidget* parent) : QDialog(parent) {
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
    addButton->setDefault(true);  // Enter in any field adds
    auto* cancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("CancelButton"));
    cancelButton->setAutoDefault(true);  // Enter on a focused Cancel cancels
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
}

void TForm9::Prepare(const std::string& number) {
    entry_.reset();
    for (QLineEdit* edit : edits_) edit->clear();
    edits_[0]->setText(ToQString(number));
    edits_[0]->setFocus();
}

std::optional<PhoneBookEntry> TForm9::AskForEntry(const std::string& number) {
    Prepare(number);
    exec();
    return TakeEntry();
}

std::optional<PhoneBookEntry> TForm9::TakeEntry() { return std::exchange(entry_, std::nullopt); }

void TForm9::AddClicked() {
    // A number and a name are needed; what was typed stays for the user to
    // complete. A field of spaces counts as filled.
    if (edits_[0]->text().isEmpty() || edits_[1]->text().isEmpty()) {
        ui::ShowMessage(this, "Please enter a number & name");
        return;
    }
    // The file is Windows-1252: a character outside it is refused by name
    // rather than stored as '?'. The first such field gets the focus.
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const std::u32string unstorable = UnstorableCharacters(edits_[i]->text());
        if (unstorable.empty()) continue;
        ui::ShowUnicodeMessage(this, UnstorableMessage(kFields[i].label, unstorable), ui::BoxKind::Warning);
        edits_[i]->setFocus();
        return;
    }
    PhoneBookEntry entry(kPhoneBookColumns);
    for (std::size_t i = 0; i < kFields.size(); ++i) entry[kFields[i].column] = FromQString(edits_[i]->text());
    entry_ = std::move(entry);
    accept();
}
