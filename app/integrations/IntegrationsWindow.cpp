/*
 * A settings dialog for the integrations: a list on the left picks one of five pages (incoming
 * calls, MQTT, numbers and contacts, line server, blocking), and every switch and field on them is
 * bound to a member of the dialog's own IntegrationSettings copy and to that member's
 * IntegrationKey. A checkbox is taken on each toggle; a text or number field is taken only when
 * editing finishes, and done takes every field once more before the dialog closes. Each change
 * that is taken updates settings_ and goes to Changed, which hands the key and the whole settings
 * to the changed callback. Load fills every widget from a reading with the signals quiet, so
 * filling never writes back. The validators refuse characters the Windows-1252 file cannot hold
 * and give out-of-range numbers back their stored value.
 */
#include "app/integrations/IntegrationsWindow.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QValidator>

#include "app/blocking/CallBlocking.h"
#include "app/blocking/NationalFormForLists.h"
#include "app/integrations/RuleListEditor.h"
#include "app/integrations/mqtt/TopicPrefix.h"
#include "app/numbers/NumberForms.h"
#include "app/windows/ErrorBoundary.h"
#include "app/windows/QtText.h"
#include "platform/objectmodel/Cp1252.h"

namespace {

// Refuses a key stroke or a paste that brings a character integrations.ini
// (Windows-1252, like every file of the program) cannot hold, and names it
// on the hint line, which is hidden while there is nothing to say.
class Cp1252Validator : public QValidator {
public:
    // The hint label is not owned here; one label is shared by every text field, so the last
    // refused stroke in any field decides what it says.
    Cp1252Validator(QLabel* hint, QObject* parent) : QValidator(parent), hint_(hint) {}

    // Called by QLineEdit on each key stroke or paste, with the whole text the edit would hold;
    // returning Invalid makes the edit keep its previous text.
    State validate(QString& input, int&) const override {
        // The QString's UTF-16 units are viewed in place as char16_t, with the size counted in
        // those units, not in characters.
        const std::u32string outside = automation::CharactersOutsideCp1252(
            std::u16string_view(reinterpret_cast<const char16_t*>(input.utf16()), static_cast<std::size_t>(input.size())));
        if (outside.empty()) {
            hint_->clear();
            hint_->hide();
            return Acceptable;
        }
        // Builds a quoted, comma-separated list, e.g. typing an arrow into a field shows: Not
        // taken: the settings file cannot hold "→".
        QString list;
        for (const char32_t c : outside) {
            if (!list.isEmpty()) list += QStringLiteral(", ");
            list += QLatin1Char('"') + QString::fromUcs4(&c, 1) + QLatin1Char('"');
        }
        hint_->setText(QStringLiteral("Not taken: the settings file cannot hold %1.").arg(list));
        hint_->show();
        // No Intermediate state here: a character outside the code page is never held in the
        // field, even for a moment.
        return Invalid;
    }

private:
    QLabel* hint_;
};

// A number in a range (a port, 1 to 65535). A field left with something else
// (empty, "0", "70000") gets the stored number back when the user leaves it
// or presses Enter.
class PortValidator : public QIntValidator {
public:
    // The stored value is held by reference to the dialog's settings_ member, so fixup always
    // gives back the value last taken or loaded, not the one at construction.
    PortValidator(const std::int32_t& stored, QObject* parent, int lowest = 1, int highest = 65535)
        : QIntValidator(lowest, highest, parent), stored_(stored) {}
    // QLineEdit calls this on Enter or on losing focus while the text is not Acceptable; e.g.
    // "70000" with a stored port of 1883 becomes "1883", which the Apply step then finds
    // unchanged.
    void fixup(QString& input) const override { input = QString::number(stored_); }

private:
    const std::int32_t& stored_;
};

// A warning about what the user typed or the file holds, in dark red, shown
// only while there is something to say.
QLabel* NoteLabel(QWidget* parent) {
    auto* label = new QLabel(parent);
    // Plain text, so a problem sentence from the file that holds '<' or '&' is shown as written
    // and not read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color: #A00000;"));
    label->hide();
    return label;
}

}  // namespace

// Widgets are made in page order, and Load runs last, because it touches every field made here.
TIntegrations::TIntegrations(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Integrations"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    auto* layout = new QVBoxLayout(this);

    // Sits above the pages so a problem in the file shows whatever page is open.
    FileProblems = NoteLabel(this);
    layout->addWidget(FileProblems);

    // A page for each part, chosen in the list on the left.
    PageList = new QListWidget(this);
    PageList->setObjectName(QStringLiteral("PageList"));
    PageList->setFixedWidth(150);
    PageList->setSpacing(2);
    Pages = new QStackedWidget(this);
    auto* pagesLine = new QHBoxLayout;
    pagesLine->addWidget(PageList);
    pagesLine->addWidget(Pages, 1);
    layout->addLayout(pagesLine, 1);
    // Row i of the list shows page i; this holds only because AddPage and AddBlockingPage add the
    // list row and the page together, in the same order.
    connect(PageList, &QListWidget::currentRowChanged, Pages, &QStackedWidget::setCurrentIndex);

    auto* calls = new QWidget(this);
    auto* callsLayout = new QVBoxLayout(calls);
    // Each box and field has a key of its own (Alt and the underlined letter).
    NotifyBox = AddBox("Show a &desktop notification at each incoming call", &IntegrationSettings::NotifyEnabled,
                       IntegrationKey::NotifyEnabled);
    NetworkNameBox = AddBox("Name a caller the phone book does not know with the name the &network sent",
                            &IntegrationSettings::NetworkName, IntegrationKey::NetworkName);
    FetchAtStartBox = AddBox("&Fetch the calls the unit kept, at every connect", &IntegrationSettings::FetchAtStart,
                             IntegrationKey::FetchAtStart);
    callsLayout->addWidget(NotifyBox);
    callsLayout->addWidget(NetworkNameBox);
    callsLayout->addWidget(FetchAtStartBox);
    AddPage("Incoming calls", calls, callsLayout);

    auto* mqtt = new QWidget(this);
    auto* mqttLayout = new QVBoxLayout(mqtt);
    MqttBox =
        AddBox("&Publish calls to an MQTT broker", &IntegrationSettings::MqttEnabled, IntegrationKey::MqttEnabled);
    // Enables or greys the broker fields on each click; Load blocks this signal, so it calls
    // EnableMqttFields itself.
    connect(MqttBox, &QCheckBox::toggled, this, [this] { EnableMqttFields(); });
    mqttLayout->addWidget(MqttBox);

    // Must exist before the first AddText, since each text field's validator is given this label.
    TextHint = new QLabel(this);
    TextHint->setTextFormat(Qt::PlainText);

    HostEdit = AddText(&IntegrationSettings::MqttHost, IntegrationKey::MqttHost);
    PortEdit = new QLineEdit(this);
    // Bound to settings_.MqttPort itself, so a half-typed port falls back to the port last taken.
    PortEdit->setValidator(new PortValidator(settings_.MqttPort, PortEdit));
    PortEdit->setMaximumWidth(80);
    // Taken once the user is done with it: "0" or an empty field on the way
    // to a port number never reaches the broker.
    connect(PortEdit, &QLineEdit::editingFinished, this, [this] { ApplyPort(); });
    TopicPrefixEdit = AddText(&IntegrationSettings::MqttTopicPrefix, IntegrationKey::MqttTopicPrefix);
    PrefixHint = NoteLabel(this);
    // Runs on every change, including setText from Load, so the note follows the text as typed
    // while ApplyText takes only a prefix without a problem.
    connect(TopicPrefixEdit, &QLineEdit::textChanged, this, [this] { ShowPrefixProblem(); });
    UsernameEdit = AddText(&IntegrationSettings::MqttUsername, IntegrationKey::MqttUsername);
    PasswordEdit = AddText(&IntegrationSettings::MqttPassword, IntegrationKey::MqttPassword);
    // Masks the characters on screen; the value is still taken and written like any other text
    // field.
    PasswordEdit->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    // The left margin indents the broker fields under the switch that enables them.
    form->setContentsMargins(20, 0, 0, 0);
    form->addRow(QStringLiteral("H&ost:"), HostEdit);
    auto* portLine = new QHBoxLayout;
    portLine->addWidget(PortEdit);
    auto* portNote = new QLabel(QStringLiteral("1 to 65535"), this);
    portNote->setEnabled(false);
    portLine->addWidget(portNote);
    portLine->addStretch(1);
    // The buddy makes Alt+R focus the port field, as the row label of an addRow with text would.
    auto* portLabel = new QLabel(QStringLiteral("Po&rt:"), this);
    portLabel->setBuddy(PortEdit);
    form->addRow(portLabel, portLine);
    form->addRow(QStringLiteral("&Topic prefix:"), TopicPrefixEdit);
    // An empty label keeps the note in the field column, under the prefix it is about.
    form->addRow(QString(), PrefixHint);
    form->addRow(QStringLiteral("&Username:"), UsernameEdit);
    form->addRow(QStringLiteral("P&assword:"), PasswordEdit);
    mqttLayout->addLayout(form);
    // The discovery and commands boxes sit in indented lines of their own, so they read as parts
    // of the MQTT switch they depend on.
    DiscoveryBox = AddBox("Send &Home Assistant discovery messages", &IntegrationSettings::MqttDiscovery,
                          IntegrationKey::MqttDiscovery);
    auto* discoveryLine = new QHBoxLayout;
    discoveryLine->setContentsMargins(20, 0, 0, 0);
    discoveryLine->addWidget(DiscoveryBox);
    mqttLayout->addLayout(discoveryLine);
    CommandsBox = AddBox("Take co&mmands from Home Assistant: hang up, dial, blocking",
                         &IntegrationSettings::MqttCommands, IntegrationKey::MqttCommands);
    // The tooltip states the risk of the switch where the user turns it on.
    CommandsBox->setToolTip(QStringLiteral("Anyone who may publish to the broker can then dial."));
    auto* commandsLine = new QHBoxLayout;
    commandsLine->setContentsMargins(20, 0, 0, 0);
    commandsLine->addWidget(CommandsBox);
    mqttLayout->addLayout(commandsLine);
    mqttLayout->addWidget(TextHint);

    // Text comes only from ShowMqttState; until then it says no connection has been made.
    MqttState = new QLabel(QStringLiteral("Not connected."), this);
    MqttState->setTextFormat(Qt::PlainText);
    MqttState->setFrameShape(QFrame::StyledPanel);
    MqttState->setFrameShadow(QFrame::Sunken);
    MqttState->setWordWrap(true);
    mqttLayout->addWidget(MqttState);
    AddPage("MQTT", mqtt, mqttLayout);

    auto* contacts = new QWidget(this);
    auto* contactsLayout = new QVBoxLayout(contacts);
    auto* contactsForm = new QFormLayout;
    contactsLayout->addLayout(contactsForm);
    CountryEdit = new QLineEdit(this);
    CountryEdit->setFixedWidth(80);  // room for its placeholder beside the note
    CountryEdit->setPlaceholderText(QStringLiteral("GB, DE, \u2026"));
    // Taken once the user is done with it, and only a region the number
    // library knows: the note under it says why another is not.
    connect(CountryEdit, &QLineEdit::editingFinished, this, [this] { ApplyCountry(); });
    // Shows the note at each key stroke, while ApplyCountry waits for the field to be left.
    connect(CountryEdit, &QLineEdit::textChanged, this, [this] { ShowCountryProblem(); });
    CountryHint = NoteLabel(this);
    auto* countryLine = new QHBoxLayout;
    countryLine->addWidget(CountryEdit);
    auto* countryNote = new QLabel(QStringLiteral("numbers compared in any written form; empty: as written"), this);
    countryNote->setEnabled(false);
    countryLine->addWidget(countryNote);
    countryLine->addStretch(1);
    auto* countryLabel = new QLabel(QStringLiteral("Countr&y:"), this);
    countryLabel->setBuddy(CountryEdit);
    contactsForm->addRow(countryLabel, countryLine);
    contactsForm->addRow(QString(), CountryHint);

    VCardFileEdit = AddText(&IntegrationSettings::ContactsVCardFile, IntegrationKey::ContactsVCardFile);
    // Not an auto-default button, so Enter in a field still presses Close, the dialog's default,
    // rather than opening the file picker.
    BrowseButton = new QPushButton(QStringLiteral("&Browse\u2026"), this);
    BrowseButton->setAutoDefault(false);
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseForVCardFile(); });
    auto* fileLine = new QHBoxLayout;
    fileLine->addWidget(VCardFileEdit, 1);
    fileLine->addWidget(BrowseButton);
    auto* fileLabel = new QLabel(QStringLiteral("&vCard file or folder:"), this);
    fileLabel->setBuddy(VCardFileEdit);
    contactsForm->addRow(fileLabel, fileLine);
    CardDavUrlEdit = AddText(&IntegrationSettings::CardDavUrl, IntegrationKey::CardDavUrl);
    CardDavUrlEdit->setPlaceholderText(QStringLiteral("https://server/address book/"));
    contactsForm->addRow(QStringLiteral("CardDAV UR&L:"), CardDavUrlEdit);
    CardDavUserEdit = AddText(&IntegrationSettings::CardDavUser, IntegrationKey::CardDavUser);
    contactsForm->addRow(QStringLiteral("CardDAV us&er:"), CardDavUserEdit);
    CardDavPasswordEdit = AddText(&IntegrationSettings::CardDavPassword, IntegrationKey::CardDavPassword);
    CardDavPasswordEdit->setEchoMode(QLineEdit::Password);
    contactsForm->addRow(QStringLiteral("CardDAV pass&word:"), CardDavPasswordEdit);
    CardDavMinutesEdit = new QLineEdit(this);
    // The same fallback validator as the port, with 1 to 1440, bound to the stored minutes.
    CardDavMinutesEdit->setValidator(new PortValidator(settings_.CardDavMinutes, CardDavMinutesEdit, 1, 1440));
    CardDavMinutesEdit->setMaximumWidth(80);
    connect(CardDavMinutesEdit, &QLineEdit::editingFinished, this, [this] { ApplyMinutes(); });
    auto* minutesLine = new QHBoxLayout;
    minutesLine->addWidget(CardDavMinutesEdit);
    auto* minutesNote = new QLabel(QStringLiteral("1 to 1440"), this);
    minutesNote->setEnabled(false);
    minutesLine->addWidget(minutesNote);
    minutesLine->addStretch(1);
    auto* minutesLabel = new QLabel(QStringLiteral("Look every (&minutes):"), this);
    minutesLabel->setBuddy(CardDavMinutesEdit);
    contactsForm->addRow(minutesLabel, minutesLine);
    ContactsState = new QLabel(QStringLiteral("No address book is set."), this);
    ContactsState->setTextFormat(Qt::PlainText);
    ContactsState->setFrameShape(QFrame::StyledPanel);
    ContactsState->setFrameShadow(QFrame::Sunken);
    ContactsState->setWordWrap(true);
    contactsForm->addRow(ContactsState);
    AddPage("Numbers and contacts", contacts, contactsLayout);

    auto* server = new QWidget(this);
    auto* serverLayout = new QVBoxLayout(server);
    auto* serverForm = new QFormLayout;
    serverLayout->addLayout(serverForm);
    ServerBox = AddBox("&Serve the calls to caller-ID clients on the network", &IntegrationSettings::ServerEnabled,
                       IntegrationKey::ServerEnabled);
    serverForm->addRow(ServerBox);
    // AddNumber also records the field in numbers_, so Load and ApplyTexts reach it without a
    // named Apply method.
    ServerPortEdit = AddNumber(&IntegrationSettings::ServerPort, IntegrationKey::ServerPort, 1, 65535);
    serverForm->addRow(NumberLabel("Listenin&g port:", ServerPortEdit), NumberLine(ServerPortEdit, "1 to 65535"));
    LineIdEdit = AddText(&IntegrationSettings::ServerLineId, IntegrationKey::ServerLineId);
    serverForm->addRow(QStringLiteral("L&ine name:"), LineIdEdit);
    // The lowest allowed value is 0, so a client can be sent none of the logged calls.
    LogCallsEdit = AddNumber(&IntegrationSettings::ServerLogCalls, IntegrationKey::ServerLogCalls, 0, 100000);
    serverForm->addRow(NumberLabel("Calls sent to a &joining client:", LogCallsEdit),
                       NumberLine(LogCallsEdit, "the newest of the call log, 0 to 100000"));
    AllowFromEdit = AddText(&IntegrationSettings::ServerAllowFrom, IntegrationKey::ServerAllowFrom);
    // The placeholder shows only while the field is empty, which is when the server serves
    // loopback and the machine's own subnets.
    AllowFromEdit->setPlaceholderText(QStringLiteral("this machine and its networks"));
    serverForm->addRow(QStringLiteral("Allowed networ&ks:"), AllowFromEdit);
    auto* allowNote = new QLabel(QStringLiteral("address ranges, comma-separated: 192.168.1.0/24, fd00::/8"), this);
    allowNote->setEnabled(false);
    serverForm->addRow(QString(), allowNote);
    ServerState = new QLabel(QStringLiteral("The line server is switched off"), this);
    ServerState->setTextFormat(Qt::PlainText);
    ServerState->setFrameShape(QFrame::StyledPanel);
    ServerState->setFrameShadow(QFrame::Sunken);
    ServerState->setWordWrap(true);
    serverForm->addRow(ServerState);
    AddPage("Line server", server, serverLayout);

    // The blocking page is added last, so its list row is the last one.
    AddBlockingPage();
    // Set after all pages exist, so the first page is shown; the blocking page's reload waits for
    // its own row.
    PageList->setCurrentRow(0);

    auto* buttons = new QDialogButtonBox(this);
    CloseButton = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    CloseButton->setDefault(true);  // Enter closes, after taking the field it was pressed in
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(640, 520);

    // An empty reading puts the IntegrationSettings defaults in every widget until the caller
    // loads the file's reading.
    Load(IntegrationsReading{});
}

// Shared by the first four pages; the blocking page adds its row and page itself, since its lists
// take the stretch.
void TIntegrations::AddPage(const char* name, QWidget* page, QBoxLayout* pageLayout) {
    // The fields stay at the top of a page taller than they need.
    pageLayout->addStretch(1);
    PageList->addItem(QString::fromLatin1(name));
    Pages->addWidget(page);
}

void TIntegrations::AddBlockingPage() {
    auto* page = new QWidget(this);
    auto* pageLayout = new QVBoxLayout(page);
    BlockingBox = AddBox("Refuse the calls of the &block list", &IntegrationSettings::BlockingEnabled,
                         IntegrationKey::BlockingEnabled);
    connect(BlockingBox, &QCheckBox::toggled, this, [this] { EnableBlockingFields(); });
    WithheldBox = AddBox("Refuse calls whose number is &withheld", &IntegrationSettings::BlockingWithheld,
                         IntegrationKey::BlockingWithheld);
    UnavailableBox = AddBox("Refuse calls whose number is &unavailable", &IntegrationSettings::BlockingUnavailable,
                            IntegrationKey::BlockingUnavailable);
    pageLayout->addWidget(BlockingBox);
    // Both refusal boxes are indented under the block-list switch that enables them.
    for (QCheckBox* box : {WithheldBox, UnavailableBox}) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(20, 0, 0, 0);
        line->addWidget(box);
        pageLayout->addLayout(line);
    }
    // The two list editors share the page's height evenly through their equal stretch factors.
    BlockList = new RuleListEditor(QStringLiteral("Block &list (blocklist.txt)"), page);
    AllowList = new RuleListEditor(QStringLiteral("&Allow list (allowlist.txt)"), page);
    pageLayout->addWidget(BlockList, 1);
    pageLayout->addWidget(AllowList, 1);
    auto* note = new QLabel(QStringLiteral("A caller on the block list is refused unless the phone book names "
                                           "the number, the allow list holds it or the line is in use. Both files "
                                           "are in the program folder and may be edited in a text editor too."),
                            page);
    note->setWordWrap(true);
    note->setEnabled(false);
    pageLayout->addWidget(note);
    PageList->addItem(QStringLiteral("Blocking"));
    Pages->addWidget(page);
    // The files may have been edited since they were last read.
    connect(PageList, &QListWidget::currentRowChanged, this, [this, page](int row) {
        if (Pages->widget(row) == page) ReloadLists();
    });
}

void TIntegrations::ShowLists(const std::string& folder) {
    listFolder_ = folder;
    ReloadLists();
}

void TIntegrations::ReloadLists() {
    // Until ShowLists has given a folder, the list editors are left without a file.
    if (listFolder_.empty()) return;
    // Entries are shown in the national form of the country set now, so a change of country calls
    // this again through Changed.
    const ToNationalForm toNational = NationalFormForLists(NumberForms(settings_.NumbersCountry));
    // The folder is joined to the file name by plain concatenation.
    BlockList->SetFile(listFolder_ + kBlockListFile, toNational);
    AllowList->SetFile(listFolder_ + kAllowListFile, toNational);
}

// Opens the page that holds the given field; a field on no page leaves the current page as it is.
void TIntegrations::ShowPageOf(QWidget* field) {
    for (int i = 0; i < Pages->count(); ++i) {
        if (Pages->widget(i)->isAncestorOf(field)) PageList->setCurrentRow(i);
    }
}

// Withheld and unavailable refusals depend on blocking being on, so they are greyed while it is
// off.
void TIntegrations::EnableBlockingFields() {
    const bool on = BlockingBox->isChecked();
    WithheldBox->setEnabled(on);
    UnavailableBox->setEnabled(on);
}

// Binds a checkbox to one bool member and its key; the member pointer lets every box share this
// one handler.
QCheckBox* TIntegrations::AddBox(const char* text, bool IntegrationSettings::*field, IntegrationKey key) {
    auto* box = new QCheckBox(QString::fromLatin1(text), this);
    // toggled comes from a click or a key, never from Load, which blocks it.
    connect(box, &QCheckBox::toggled, this, [this, field, key](bool on) {
        // settings_ is updated before Changed, which hands the whole settings to the callback.
        settings_.*field = on;
        Changed(key);
    });
    return box;
}

// A number field in a range; a field left with something else gets the
// stored number back.
QLineEdit* TIntegrations::AddNumber(std::int32_t IntegrationSettings::*field, IntegrationKey key, int lowest,
                                    int highest) {
    auto* edit = new QLineEdit(this);
    // The validator reads the member through settings_, so its fallback follows every later change
    // or Load.
    edit->setValidator(new PortValidator(settings_.*field, edit, lowest, highest));
    edit->setMaximumWidth(80);
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field, key] { ApplyNumber(edit, field, key); });
    // Kept so Load and ApplyTexts can reach every generic number field with its member and key.
    numbers_.push_back({edit, field, key});
    return edit;
}

QLabel* TIntegrations::NumberLabel(const char* text, QLineEdit* edit) {
    auto* label = new QLabel(QString::fromLatin1(text), this);
    label->setBuddy(edit);
    return label;
}

QHBoxLayout* TIntegrations::NumberLine(QLineEdit* edit, const char* note) {
    auto* line = new QHBoxLayout;
    line->addWidget(edit);
    auto* noteLabel = new QLabel(QString::fromLatin1(note), this);
    noteLabel->setEnabled(false);
    line->addWidget(noteLabel);
    line->addStretch(1);
    return line;
}

// Takes the number only when it is in range and differs, e.g. "3333" for a stored 3333 changes
// nothing, and "0" on the port field is left for fixup.
void TIntegrations::ApplyNumber(QLineEdit* edit, std::int32_t IntegrationSettings::*field, IntegrationKey key) {
    if (!edit->hasAcceptableInput()) return;
    const int number = edit->text().toInt();
    if (number == settings_.*field) return;
    settings_.*field = number;
    Changed(key);
}

// The child edits are deleted after this body runs; disconnecting them first keeps any
// editingFinished they raise then from calling Apply methods on a dialog already being torn down.
TIntegrations::~TIntegrations() {
    for (QLineEdit* edit : findChildren<QLineEdit*>()) disconnect(edit, nullptr, this, nullptr);
}

QLineEdit* TIntegrations::AddText(std::string IntegrationSettings::*field, IntegrationKey key) {
    auto* edit = new QLineEdit(this);
    edit->setMinimumWidth(220);
    // Each field gets its own validator, owned by the edit, but all of them report on the shared
    // TextHint.
    edit->setValidator(new Cp1252Validator(TextHint, edit));
    // Enter, or the focus going elsewhere in the window.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit, field, key] { ApplyText(edit, field, key); });
    return edit;
}

// Replaces the dialog's settings with the reading's and shows them; nothing here calls Changed, so
// nothing is written.
void TIntegrations::Load(const IntegrationsReading& reading) {
    settings_ = reading.settings;
    const struct {
        QCheckBox* box;
        bool on;
    } boxes[] = {{NotifyBox, settings_.NotifyEnabled}, {NetworkNameBox, settings_.NetworkName},
                 {FetchAtStartBox, settings_.FetchAtStart}, {MqttBox, settings_.MqttEnabled},
                 {DiscoveryBox, settings_.MqttDiscovery}, {CommandsBox, settings_.MqttCommands},
                 {ServerBox, settings_.ServerEnabled},
                 {BlockingBox, settings_.BlockingEnabled}, {WithheldBox, settings_.BlockingWithheld},
                 {UnavailableBox, settings_.BlockingUnavailable}};
    for (const auto& b : boxes) {
        // The blocker is per box and ends with each pass, so the toggled handlers, and with them
        // Changed, stay silent only while Load sets the box.
        const QSignalBlocker quiet(b.box);
        b.box->setChecked(b.on);
    }
    // setText raises neither textEdited nor editingFinished, so nothing is
    // written back.
    HostEdit->setText(ToQString(settings_.MqttHost));
    PortEdit->setText(QString::number(settings_.MqttPort));
    TopicPrefixEdit->setText(ToQString(settings_.MqttTopicPrefix));
    UsernameEdit->setText(ToQString(settings_.MqttUsername));
    PasswordEdit->setText(ToQString(settings_.MqttPassword));
    CountryEdit->setText(ToQString(settings_.NumbersCountry));
    VCardFileEdit->setText(ToQString(settings_.ContactsVCardFile));
    CardDavUrlEdit->setText(ToQString(settings_.CardDavUrl));
    CardDavUserEdit->setText(ToQString(settings_.CardDavUser));
    CardDavPasswordEdit->setText(ToQString(settings_.CardDavPassword));
    CardDavMinutesEdit->setText(QString::number(settings_.CardDavMinutes));
    // The generic number fields are filled from the members recorded with them in numbers_.
    for (const NumberField& number : numbers_) number.edit->setText(QString::number(settings_.*number.field));
    LineIdEdit->setText(ToQString(settings_.ServerLineId));
    AllowFromEdit->setText(ToQString(settings_.ServerAllowFrom));
    // setText bypasses the validators, so a hint left by earlier typing is cleared here by hand.
    TextHint->clear();
    TextHint->hide();
    ShowPrefixProblem();
    QStringList problems;
    // One problem sentence per line; the label hides when the reading found none.
    for (const std::string& problem : reading.problems) problems << ToQString(problem);
    FileProblems->setText(problems.join(QLatin1Char('\n')));
    FileProblems->setVisible(!problems.isEmpty());
    // Needed because the toggled signals that would enable or grey these fields were blocked
    // above.
    EnableMqttFields();
    EnableBlockingFields();
}

// Takes a text field's content into its member; the same text does nothing, so a field left
// unchanged never writes.
void TIntegrations::ApplyText(QLineEdit* edit, std::string IntegrationSettings::*field, IntegrationKey key) {
    std::string text = FromQString(edit->text());
    if (text == settings_.*field) return;
    // A topic prefix the broker cannot use is not taken; the field keeps it and PrefixHint says
    // why.
    if (key == IntegrationKey::MqttTopicPrefix && mqtt::PrefixProblem(text)) return;
    settings_.*field = std::move(text);
    Changed(key);
}

// Takes the port only when it is in range and differs from the stored one.
void TIntegrations::ApplyPort() {
    if (!PortEdit->hasAcceptableInput()) return;
    const int port = PortEdit->text().toInt();
    if (port == settings_.MqttPort) return;
    settings_.MqttPort = port;
    Changed(IntegrationKey::MqttPort);
}

// Takes the minutes only when they are in range and differ from the stored ones.
void TIntegrations::ApplyMinutes() {
    if (!CardDavMinutesEdit->hasAcceptableInput()) return;
    const int minutes = CardDavMinutesEdit->text().toInt();
    if (minutes == settings_.CardDavMinutes) return;
    settings_.CardDavMinutes = minutes;
    Changed(IntegrationKey::CardDavMinutes);
}

void TIntegrations::ApplyCountry() {
    // Blanks around the region are dropped before it is compared or stored.
    const std::string text = FromQString(CountryEdit->text().trimmed());
    // An empty field is taken, switching numbers back to byte-exact look-ups; a region
    // IsKnownCountry rejects is left in the field but not stored.
    if (text == settings_.NumbersCountry || (!text.empty() && !IsKnownCountry(text))) return;
    settings_.NumbersCountry = text;
    Changed(IntegrationKey::NumbersCountry);
}

// Shows the note for a non-empty region IsKnownCountry rejects, and hides it for an empty or known
// one.
void TIntegrations::ShowCountryProblem() {
    const QString text = CountryEdit->text().trimmed();
    const bool unknown = !text.isEmpty() && !IsKnownCountry(FromQString(text));
    CountryHint->setText(unknown ? QStringLiteral("\"%1\" is not a country the number library knows (a region such as "
                                                  "GB or DE); it is not taken.")
                                       .arg(text)
                                 : QString());
    CountryHint->setVisible(unknown);
}

// The picker chooses a single file and starts at the field's current path; a folder is typed into
// the field instead.
void TIntegrations::BrowseForVCardFile() {
    const QString chosen = QFileDialog::getOpenFileName(this, QStringLiteral("vCard file"), VCardFileEdit->text(),
                                                        QStringLiteral("vCard files (*.vcf *.vcard);;All files (*)"));
    // An empty result means the picker was cancelled, so the field and setting stay as they were.
    if (chosen.isEmpty()) return;
    VCardFileEdit->setText(chosen);
    // setText raises no editingFinished, so the chosen path is taken here directly.
    ApplyText(VCardFileEdit, &IntegrationSettings::ContactsVCardFile, IntegrationKey::ContactsVCardFile);
}

// Takes every text and number field as if each had just been left; each value that differs raises
// its own Changed, in this order.
void TIntegrations::ApplyTexts() {
    ApplyText(HostEdit, &IntegrationSettings::MqttHost, IntegrationKey::MqttHost);
    // A port field left half-typed gets the stored port back, as on leaving it.
    if (!PortEdit->hasAcceptableInput()) PortEdit->setText(QString::number(settings_.MqttPort));
    // ApplyPort then finds the restored port equal to the stored one and writes nothing.
    ApplyPort();
    ApplyText(TopicPrefixEdit, &IntegrationSettings::MqttTopicPrefix, IntegrationKey::MqttTopicPrefix);
    ApplyText(UsernameEdit, &IntegrationSettings::MqttUsername, IntegrationKey::MqttUsername);
    ApplyText(PasswordEdit, &IntegrationSettings::MqttPassword, IntegrationKey::MqttPassword);
    ApplyCountry();
    ApplyText(VCardFileEdit, &IntegrationSettings::ContactsVCardFile, IntegrationKey::ContactsVCardFile);
    ApplyText(CardDavUrlEdit, &IntegrationSettings::CardDavUrl, IntegrationKey::CardDavUrl);
    ApplyText(CardDavUserEdit, &IntegrationSettings::CardDavUser, IntegrationKey::CardDavUser);
    ApplyText(CardDavPasswordEdit, &IntegrationSettings::CardDavPassword, IntegrationKey::CardDavPassword);
    if (!CardDavMinutesEdit->hasAcceptableInput())
        CardDavMinutesEdit->setText(QString::number(settings_.CardDavMinutes));
    ApplyMinutes();
    // Each generic number field gets the same fallback as the port before it is taken.
    for (const NumberField& number : numbers_) {
        if (!number.edit->hasAcceptableInput()) number.edit->setText(QString::number(settings_.*number.field));
        ApplyNumber(number.edit, number.field, number.key);
    }
    ApplyText(LineIdEdit, &IntegrationSettings::ServerLineId, IntegrationKey::ServerLineId);
    ApplyText(AllowFromEdit, &IntegrationSettings::ServerAllowFrom, IntegrationKey::ServerAllowFrom);
}

// A prefix that PrefixProblem accepts hides the note; one it rejects shows the sentence it
// returns.
void TIntegrations::ShowPrefixProblem() {
    const auto problem = mqtt::PrefixProblem(FromQString(TopicPrefixEdit->text()));
    PrefixHint->setText(problem ? ToQString(*problem) : QString());
    PrefixHint->setVisible(problem.has_value());
}

// Every change taken from the dialog passes through here, one key at a time.
void TIntegrations::Changed(IntegrationKey key) {
    // The lists are shown in the national form of the country, so a new country reloads them.
    if (key == IntegrationKey::NumbersCountry) ReloadLists();
    // Without a callback set, a change updates only the dialog's own copy.
    if (changed) ui::Guarded(this, [&] { changed(key, settings_); });
}

// Greys the broker fields while publishing is off; their values are kept and still taken.
void TIntegrations::EnableMqttFields() {
    const bool on = MqttBox->isChecked();
    for (QWidget* field : {static_cast<QWidget*>(HostEdit), static_cast<QWidget*>(PortEdit),
                           static_cast<QWidget*>(TopicPrefixEdit), static_cast<QWidget*>(UsernameEdit),
                           static_cast<QWidget*>(PasswordEdit), static_cast<QWidget*>(DiscoveryBox),
                           static_cast<QWidget*>(CommandsBox)}) {
        field->setEnabled(on);
    }
}

// Shown as plain text, as set in the constructor.
void TIntegrations::ShowMqttState(const std::string& text) { MqttState->setText(ToQString(text)); }

void TIntegrations::ShowContactsState(const std::string& text) { ContactsState->setText(ToQString(text)); }

void TIntegrations::ShowServerState(const std::string& text) { ServerState->setText(ToQString(text)); }

// Close, Escape and the window's close button all end here through reject, so a field still being
// edited is taken before the dialog goes.
void TIntegrations::done(int result) {
    // Closing is leaving the field too: what it holds is taken.
    ui::Guarded(this, [this] { ApplyTexts(); });
    // Called after ApplyTexts, so each change reaches the callback while the dialog is still open.
    QDialog::done(result);
}
