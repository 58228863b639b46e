/*
 * Builds the General setup window as a vertical stack of six check boxes, one prefix edit and
 * indented notes. Each control writes its option into the choices_ copy, and Changed then hands
 * the whole copy to the changed callback, if it is set, inside ui::Guarded so that an exception
 * ends in an error box. SetChoices goes the other way: it stores the choices and sets the controls
 * with their signals blocked, so loading never calls changed.
 */
#include "app/windows/GeneralSetup.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/windows/AboutBox.h"
#include "app/windows/ErrorBoundary.h"
#include "app/windows/LinkLabel.h"
#include "app/windows/QtText.h"

namespace {

// The 20-pixel left margin indents each note under the control it explains, matching the indented
// link line and edit line.
QLabel* Note(const char* text, QWidget* parent) {
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setContentsMargins(20, 0, 0, 0);
    return label;
}

}  // namespace

TGeneral::TGeneral(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("General Setup"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(2);

    CheckBox1 = AddBox("Close (X) on main screen sends program to taskbar.", &GeneralChoices::AllowCloseX);
    layout->addWidget(CheckBox1);
    layout->addWidget(Note("Press F11 before  clicking X to close the program.", this));
    layout->addSpacing(8);

    CheckBox2 = AddBox("Enable Caller Pop-up", &GeneralChoices::Popup);
    layout->addWidget(CheckBox2);
    layout->addSpacing(8);

    CheckBox3 = AddBox("Switch Parallel Port", &GeneralChoices::SwitchPar);
    layout->addWidget(CheckBox3);
    layout->addWidget(Note("Toggles PIN 2 of the Parallel port when the Handset is", this));
    layout->addWidget(Note("picked up or placed down.", this));
    auto* seeLine = new QHBoxLayout;
    seeLine->setContentsMargins(20, 0, 0, 0);
    seeLine->addWidget(new QLabel(QStringLiteral("See"), this));
    auto* link = new LinkLabel(this);
    link->SetLink(QString::fromLatin1(kVendorSiteUrl), QString::fromLatin1(kVendorSiteUrl));
    seeLine->addWidget(link);
    seeLine->addWidget(new QLabel(QStringLiteral("for further details."), this));
    seeLine->addStretch(1);
    layout->addLayout(seeLine);
    layout->addSpacing(8);

    CheckBox4 = AddBox("Prefix used on outgoing calls", &GeneralChoices::Prefix);
    layout->addWidget(CheckBox4);
    // The edit starts with a default text. Its text is copied into choices_ once the controls are
    // built, so the kept prefix matches what the edit shows even before any SetChoices.
    Edit1 = new QLineEdit(QStringLiteral("18866"), this);
    Edit1->setMaximumWidth(120);
    auto* editLine = new QHBoxLayout;
    editLine->setContentsMargins(20, 0, 0, 0);
    editLine->addWidget(Edit1);
    editLine->addStretch(1);
    layout->addLayout(editLine);
    // textChanged also fires on setText. SetChoices blocks the edit's signals, so only the user's
    // typing reaches choices_ and changed through this path.
    connect(Edit1, &QLineEdit::textChanged, this, [this](const QString& text) {
        ui::Guarded(this, [&] {
            choices_.PrefixNumber = FromQString(text);
            Changed();
        });
    });
    layout->addWidget(Note("If you prefix the number you dial with a number (for low cost calls", this));
    layout->addWidget(Note("for example) enter it here, it will then be removed when the database", this));
    layout->addWidget(Note("is checked for outgoing call name check..", this));
    layout->addSpacing(8);

    CheckBox5 = AddBox("Place the Prefix in brackets, in call log.", &GeneralChoices::PrefixBracket);
    layout->addWidget(CheckBox5);
    layout->addSpacing(8);
    CheckBox6 = AddBox("Mute Sound when handset is picked up. (Master Volume)", &GeneralChoices::MuteSound);
    layout->addWidget(CheckBox6);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    // Without this copy, choices_.PrefixNumber would stay empty while the edit shows its default
    // text.
    choices_.PrefixNumber = FromQString(Edit1->text());

    // The tab order follows the visual order, with the prefix edit placed between its own check
    // box and the bracket option.
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, CheckBox3);
    setTabOrder(CheckBox3, CheckBox4);
    setTabOrder(CheckBox4, Edit1);
    setTabOrder(Edit1, CheckBox5);
    setTabOrder(CheckBox5, CheckBox6);
}

// `field` points to a bool member of GeneralChoices, so one lambda serves every box. For example,
// the box made with &GeneralChoices::Prefix sets choices_.Prefix on each toggle and then calls
// Changed.
QCheckBox* TGeneral::AddBox(const char* text, bool GeneralChoices::*field) {
    auto* box = new QCheckBox(QString::fromLatin1(text), this);
    connect(box, &QCheckBox::toggled, this, [this, field](bool on) {
        choices_.*field = on;
        Changed();
    });
    return box;
}

// With no callback set, a change stays only in choices_, where Choices() still returns it.
void TGeneral::Changed() {
    if (changed) ui::Guarded(this, [this] { changed(choices_); });
}

void TGeneral::SetChoices(const GeneralChoices& choices) {
    choices_ = choices;
    // The table pairs each box with its option, so the loop sets all six boxes the same way.
    const struct {
        QCheckBox* box;
        bool on;
    } boxes[] = {{CheckBox1, choices_.AllowCloseX}, {CheckBox2, choices_.Popup},
                 {CheckBox3, choices_.SwitchPar},   {CheckBox4, choices_.Prefix},
                 {CheckBox5, choices_.PrefixBracket}, {CheckBox6, choices_.MuteSound}};
    for (const auto& b : boxes) {
        // Blocking the box's signals during setChecked keeps toggled from writing back into
        // choices_ and calling changed while the options are being loaded.
        const QSignalBlocker quiet(b.box);
        b.box->setChecked(b.on);
    }
    const QSignalBlocker quiet(Edit1);
    // The edit is loaded the same way, so its textChanged handler does not run.
    Edit1->setText(ToQString(choices_.PrefixNumber));
}
