/*
 * Builds the remote-viewing dialog and drives the page service from it. Ticking the server box
 * starts the server and fills in the address lines; Update checks the interval and then rebuilds
 * the page. Every change is written into choices_ first and then handed to changed, so the owner
 * holds the settings as they are at that moment. The boxes are connected before they are set from
 * the incoming choices, so a true value runs its handler like a user's click.
 */
#include "app/web/RemoteViewWindow.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/web/LocalAddress.h"
#include "app/web/RefreshInterval.h"
#include "app/windows/ErrorBoundary.h"
#include "app/windows/LinkLabel.h"
#include "app/windows/QtText.h"
#include "app/windows/UserDialogs.h"

namespace {

// Plain text, so an address or failure text is shown literally and never read as rich text.
QLabel* PlainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

}  // namespace

TForm8::TForm8(const RemoteViewChoices& choices, PageService& page, std::function<void()> rebuildPage,
               QWidget* parent)
    : QDialog(parent), choices_(choices), page_(page), rebuildPage_(std::move(rebuildPage)) {
    setWindowTitle(QStringLiteral("Remote Call Log Viewing."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    CheckBox1 = new QCheckBox(QStringLiteral("Enable HTTP Server."), this);
    CheckBox2 = new QCheckBox(QStringLiteral("Auto refresh browser"), this);
    auto* label4 = PlainLabel(QStringLiteral("Refresh interval time 1 to 60 mins."), this);
    Edit1 = new QLineEdit(QStringLiteral("5"), this);
    Edit1->setMaximumWidth(60);
    Button1 = new QPushButton(QStringLiteral("Update"), this);
    auto* label1 = PlainLabel(QStringLiteral("IP Address:"), this);
    Label2 = PlainLabel(QString(), this);
    QFont bold = Label2->font();
    bold.setBold(true);
    Label2->setFont(bold);
    Label3 = PlainLabel(QString(), this);
    JDUrlLabel1 = new LinkLabel(this);
    Label5 = PlainLabel(QString(), this);
    StateLabel = PlainLabel(QString(), this);
    StateLabel->setWordWrap(true);
    StateLabel->setStyleSheet(QStringLiteral("color: #C00000;"));
    // Stays hidden until ShowServerState finds a failure text.
    StateLabel->hide();

    auto* interval = new QHBoxLayout;
    interval->addWidget(label4);
    interval->addWidget(Edit1);
    interval->addWidget(Button1);
    interval->addStretch(1);
    auto* address = new QHBoxLayout;
    address->addWidget(label1);
    address->addWidget(Label2);
    address->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CheckBox1);
    layout->addWidget(CheckBox2);
    layout->addLayout(interval);
    layout->addSpacing(6);
    layout->addLayout(address);
    layout->addWidget(Label3);
    layout->addWidget(JDUrlLabel1);
    layout->addWidget(Label5);
    layout->addWidget(StateLabel);
    layout->addStretch(1);
    setMinimumSize(380, 210);

    // Both boxes go back to the owner at once, so a close request saves
    // their states as they are then.
    connect(CheckBox1, &QCheckBox::toggled, this, [this](bool ticked) {
        // toggled fires only when the state changes. Unticking records the choice and hands it
        // back, but starts or stops nothing here.
        choices_.HttpEnabled = ticked;
        Changed();
        // Starting comes after the choice is handed back, so the owner already sees the server as
        // switched on.
        if (ticked) CheckBox1Click(true);
    });
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool ticked) {
        choices_.HttpRefreshEnabled = ticked;
        Changed();
    });
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });

    // Start-up: a failure of the first step does not stop the others.
    CheckBox1->setChecked(choices_.HttpEnabled);
    // Both boxes start unticked, so only a true choice fires toggled here; a false one runs no
    // handler and hands nothing back.
    CheckBox2->setChecked(choices_.HttpRefreshEnabled);
    // Replaces the "5" set above with the given interval; default choices show "0".
    Edit1->setText(QString::number(choices_.HttpRefreshTime));
}

TForm8::~TForm8() = default;

void TForm8::Changed() {
    // Without an owner callback a change is only kept in choices_.
    if (changed) ui::Guarded(this, [this] { changed(choices_); });
}

void TForm8::showEvent(QShowEvent* event) {
    // Refreshed at each showing, since a start or rebuild made elsewhere may have changed the
    // failure text.
    ShowServerState();
    QDialog::showEvent(event);
}

void TForm8::ShowServerState() {
    const std::string& failure = page_.FailureText();
    // FailureText is empty while the page is served or the server is off, which clears and hides
    // the line.
    StateLabel->setText(failure.empty() ? QString()
                                        : QStringLiteral("The page is not being served: ") + ToQString(failure));
    StateLabel->setVisible(!failure.empty());
}

bool TForm8::ServerBoxTicked() const { return CheckBox1->isChecked(); }

bool TForm8::RefreshBoxTicked() const { return CheckBox2->isChecked(); }

void TForm8::CheckBox1Click(bool) {
    ui::Guarded(this, [this] {
        // Start returns text only for a failure not shown before. The state line is refreshed
        // either way, so a repeated failure still shows its reason without a box.
        const std::optional<std::string> failure = page_.Start();
        ShowServerState();
        if (failure) ui::ShowMessage(this, *failure, ui::BoxKind::Error);
        // The address lines are filled only while the server runs; after a failure they keep
        // whatever they showed before.
        if (!page_.Server().IsActive()) return;
        const QString address = ToQString(LocalAddressText());
        Label2->setText(address);
        Label3->setText(QStringLiteral("Enter"));
        // The same URL, made from the local address and port 8079, serves as both the link's text
        // and its target.
        const QString url = QStringLiteral("http://") + address + QStringLiteral(":8079");
        JDUrlLabel1->SetLink(url, url);
        Label5->setText(QStringLiteral("into your browser for remote viewing of the call log."));
    });
}

void TForm8::Button1Click() {
    ui::Guarded(this, [this] {
        const auto minutes = ParseRefreshInterval(FromQString(Edit1->text()));
        // A refused interval shows the message and resets the box to the default text. choices_
        // keeps its previous interval, and nothing is handed back.
        if (!minutes) {
            ui::ShowMessage(this, kRefreshIntervalMessage);
            Edit1->setText(QString::fromLatin1(kDefaultRefreshIntervalText));
            return;
        }
        choices_.HttpRefreshTime = *minutes;
        Changed();
        // The new interval has been handed back first, so the page build run here can use it.
        if (rebuildPage_) rebuildPage_();
    });
}
