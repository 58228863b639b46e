// The Integrations window over an integrations.ini in a folder of the test.
#include "app/integrations/IntegrationsWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest/QTest>
#include <functional>
#include <map>
#include <sys/stat.h>

#include "app/files/FileIo.h"
#include "app/windows/ErrorBoundary.h"
#include "tests/support/Files.h"
#include "tests/widgets/RecordingDialogs.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

class IntegrationsWindowTest : public ::testing::Test {
protected:
    // The member initialiser builds the file's path from dir, which works only because dir is
    // declared before file below; reordering the two fields would hand dir.File an unconstructed
    // folder.
    IntegrationsWindowTest() : file(dir.File(kIntegrationsFileName)) {}

    // Clicks 4 pixels in from the left edge, half way down, so the click lands on the box itself
    // and not on some far end of its text.
    static void Click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2)); }

    // Wires the window to the test's file as the program wires it to its
    // own: each change the user makes is written to the file (a failure is
    // reported in a box) and then handed to `apply`.
    void Own(TIntegrations& window, std::function<void(const IntegrationSettings&)> apply = {}) {
        // The lambda holds window by reference, so the window must outlive every change it
        // reports; each test keeps the window on its stack for its whole body.
        window.changed = [this, &window, apply](IntegrationKey key, const IntegrationSettings& settings) {
            // A failed write is caught and reported against the window, and control still goes on
            // to apply, so the change is handed back whether or not the file took it (the
            // unwritable-file test depends on this).
            ui::Guarded(&window, [&] { file.Write(key, settings); });
            if (apply) apply(settings);
        };
    }

    // Shows the window from the file as it is now, as the program does.
    void Open(TIntegrations& window) {
        // Each call reloads from the file on disk, together with the problems found in it, so any
        // text left in a field is replaced by the stored value.
        window.Load(file.ReadWithProblems());
        window.show();
    }

    // The same, as the active window, so that the focus moves between its
    // fields as it does for the user.
    void Show(TIntegrations& window) {
        // Hiding first lets the window be shown and activated afresh even when it is already open;
        // the refused-prefix loop relies on this to put the stored prefix back between tries.
        window.hide();
        Open(window);
        window.activateWindow();
        // Focus-out events only reach the fields of an active window, so tests that take text on
        // leaving a field stop here if activation fails.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    // Types into `edit` as the user does, on its page of the window.
    static void Retype(QLineEdit* edit, const QString& text) {
        // A field on a hidden page of the stacked widget cannot take focus, so its page is brought
        // forward first; fields outside the window are typed into as they are.
        if (auto* window = qobject_cast<TIntegrations*>(edit->window())) window->ShowPageOf(edit);
        edit->setFocus();
        edit->selectAll();
        // Select-all then Backspace empties the field with real key events, so an empty text
        // leaves the field empty rather than unchanged.
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    TempFolder dir;
    IntegrationsFile file;
};

TEST_F(IntegrationsWindowTest, ShowingStartsFromTheFileAndWritesNothing) {
    TIntegrations window;
    Own(window);
    Open(window);
    EXPECT_FALSE(window.NotifyBox->isChecked());
    EXPECT_TRUE(window.DiscoveryBox->isChecked());
    EXPECT_FALSE(window.CommandsBox->isChecked());
    EXPECT_EQ(window.HostEdit->text(), QStringLiteral("localhost"));
    EXPECT_EQ(window.PortEdit->text(), QStringLiteral("1883"));
    EXPECT_FALSE(window.HostEdit->isEnabled());  // MQTT is off
    // With no file present, the window shows defaults and the mere act of showing must not create
    // the file.
    EXPECT_FALSE(PathExists(file.Path()));

    window.hide();
    // Section and key names are spelled in mixed case here, and the checks below show that they
    // are still read.
    const std::string text = "[mqtt]\r\nenabled=1\r\nhost=broker\r\nPassword=hunter2\r\n[Notify]\r\nEnabled=1\r\n";
    WriteFile(file.Path(), text);
    Open(window);
    EXPECT_TRUE(window.NotifyBox->isChecked());
    EXPECT_TRUE(window.MqttBox->isChecked());
    EXPECT_TRUE(window.HostEdit->isEnabled());
    EXPECT_EQ(window.HostEdit->text(), QStringLiteral("broker"));
    // Loading must not fire changed, or the file would be rewritten in its own form and the bytes
    // would differ.
    EXPECT_EQ(ReadFile(file.Path()), text);
}

TEST_F(IntegrationsWindowTest, EachBoxIsWrittenToTheFileAtOnceAndHandedBack) {
    TIntegrations window;
    std::vector<IntegrationSettings> handedBack;
    Own(window, [&](const IntegrationSettings& s) { handedBack.push_back(s); });
    Open(window);

    // Each row pairs a box with a pointer to the settings field it drives, so one loop checks all
    // six boxes the same way.
    const struct {
        QCheckBox* box;
        bool IntegrationSettings::*field;
        const char* line;  // the key line the click leaves in the file
    } boxes[] = {
        {window.MqttBox, &IntegrationSettings::MqttEnabled, "[MQTT]\r\nEnabled=1\r\n"},
        {window.NotifyBox, &IntegrationSettings::NotifyEnabled, "[Notify]\r\nEnabled=1\r\n"},
        {window.NetworkNameBox, &IntegrationSettings::NetworkName, "[Names]\r\nNetworkName=1\r\n"},
        {window.FetchAtStartBox, &IntegrationSettings::FetchAtStart, "[UnitStore]\r\nFetchAtStart=1\r\n"},
        {window.DiscoveryBox, &IntegrationSettings::MqttDiscovery, "Discovery=0\r\n"},
        {window.CommandsBox, &IntegrationSettings::MqttCommands, "Commands=1\r\n"},
    };
    // MqttBox comes first in the table so that MQTT is on before the MQTT-only boxes further down
    // are clicked.
    for (const auto& b : boxes) {
        const bool before = file.Read().*(b.field);
        Click(b.box);
        EXPECT_NE(file.Read().*(b.field), before) << b.line;
        EXPECT_NE(ReadFile(file.Path()).find(b.line), std::string::npos) << b.line;
        ASSERT_FALSE(handedBack.empty());
        // What is handed back must equal what the file now reads, which holds only because the
        // write runs before apply.
        EXPECT_EQ(handedBack.back(), file.Read()) << b.line;
    }
    // One click, one hand-back: six boxes give exactly six.
    EXPECT_EQ(handedBack.size(), std::size(boxes));
}

TEST_F(IntegrationsWindowTest, TypedTextIsTakenWhenTheUserLeavesTheFieldOrPressesEnterNotAsTyped) {
    WriteFile(file.Path(), "[MQTT]\r\nEnabled=1\r\n");
    TIntegrations window;
    std::vector<IntegrationSettings> handedBack;
    Own(window, [&](const IntegrationSettings& s) { handedBack.push_back(s); });
    // Show, not Open, because the text is only taken on focus-out, which needs an active window.
    Show(window);

    // Typing changes nothing yet.
    Retype(window.HostEdit, QStringLiteral("broker.lan"));
    EXPECT_EQ(file.Read().MqttHost, "localhost");
    EXPECT_TRUE(handedBack.empty());
    // Leaving the field takes it, once.
    window.TopicPrefixEdit->setFocus();
    EXPECT_EQ(file.Read().MqttHost, "broker.lan");
    ASSERT_EQ(handedBack.size(), 1u);
    EXPECT_EQ(handedBack.back().MqttHost, "broker.lan");

    Retype(window.TopicPrefixEdit, QStringLiteral("house/phone"));
    // Moving focus to the username takes the prefix; the username itself waits until Return, so
    // after this line the count is two.
    Retype(window.UsernameEdit, QStringLiteral("ringlore"));  // leaves the prefix
    EXPECT_EQ(file.Read().MqttTopicPrefix, "house/phone");
    EXPECT_EQ(file.Read().MqttUsername, "");
    QTest::keyClick(window.UsernameEdit, Qt::Key_Return);
    EXPECT_EQ(file.Read().MqttUsername, "ringlore");
    // Three hand-backs: host on leaving, prefix on leaving, username on Return.
    EXPECT_EQ(handedBack.size(), 3u);

    // A port is taken only once it is one; leaving a field that holds none
    // brings the stored port back.
    Show(window);
    // 0 is outside 1 to 65535; leaving the field puts 1883 back, writes no Port= line and hands
    // nothing back.
    Retype(window.PortEdit, QStringLiteral("0"));
    window.HostEdit->setFocus();
    EXPECT_EQ(window.PortEdit->text(), QStringLiteral("1883"));
    EXPECT_EQ(ReadFile(file.Path()).find("Port="), std::string::npos);
    Retype(window.PortEdit, QStringLiteral("8883"));
    // Typing alone is not taken, so the stored port stays 1883 until focus moves.
    EXPECT_EQ(file.Read().MqttPort, 1883);
    window.HostEdit->setFocus();
    EXPECT_EQ(file.Read().MqttPort, 8883);

    // Closing the window takes what the field holds.
    Retype(window.PasswordEdit, QStringLiteral("hunter2"));
    QTest::mouseClick(window.CloseButton, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(file.Read().MqttPassword, "hunter2");
    // Five hand-backs: host, prefix, username, port, and the password taken by the close button.
    EXPECT_EQ(handedBack.size(), 5u);
    EXPECT_EQ(handedBack.back(), file.Read());

    // A character the Windows-1252 file cannot hold is refused, with a word about which.
    Show(window);
    // A key event with key code 0 and only text, so it reaches the field the way composed text
    // does rather than as a key with a code.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xC5\x81"));  // Ł
    QApplication::sendEvent(window.HostEdit, &key);
    // The field still holds the host taken earlier, so the refused character added nothing.
    EXPECT_EQ(window.HostEdit->text(), QStringLiteral("broker.lan"));
    EXPECT_TRUE(window.TextHint->text().contains(QString::fromUtf8("\"\xC5\x81\""))) << window.TextHint->text().toStdString();
}

TEST_F(IntegrationsWindowTest, APrefixTheBrokerCannotUseIsNotTakenAndTheSentenceUnderItSaysWhy) {
    WriteFile(file.Path(), "[MQTT]\r\nEnabled=1\r\nTopicPrefix=office\r\n");
    TIntegrations window;
    std::vector<IntegrationSettings> handedBack;
    Own(window, [&](const IntegrationSettings& s) { handedBack.push_back(s); });
    Show(window);
    EXPECT_FALSE(window.PrefixHint->isVisible());

    const struct {
        QString typed;
        const char* sentence;
    } refused[] = {
        {QStringLiteral("home/+"), "The topic prefix cannot hold \"+\": it is a wildcard in MQTT."},
        {QStringLiteral("line\t1"),
         "The topic prefix cannot hold a TAB (character 9): MQTT topics cannot hold control characters."},
        {QStringLiteral("/phone"), "The topic prefix cannot begin with \"/\": the first level of every topic would "
                                   "have no name."},
        {QString(), "The topic prefix is empty."},
    };
    window.ShowPageOf(window.TopicPrefixEdit);
    for (const auto& r : refused) {
        window.TopicPrefixEdit->setFocus();
        window.TopicPrefixEdit->selectAll();
        // insert replaces the selection in one step, as a paste does, with no per-key events; the
        // hint must still update.
        window.TopicPrefixEdit->insert(r.typed);  // typed or pasted
        EXPECT_TRUE(window.PrefixHint->isVisible()) << r.sentence;
        EXPECT_EQ(window.PrefixHint->text().toStdString(), r.sentence);
        QTest::keyClick(window.TopicPrefixEdit, Qt::Key_Return);
        // Return does not take a refused prefix, so the file keeps office; Show then reloads it
        // before the next row.
        EXPECT_EQ(file.Read().MqttTopicPrefix, "office") << r.sentence;
        Show(window);
    }
    // None of the four refused prefixes reached apply.
    EXPECT_TRUE(handedBack.empty());

    Retype(window.TopicPrefixEdit, QStringLiteral("office/north"));
    EXPECT_FALSE(window.PrefixHint->isVisible());
    QTest::keyClick(window.TopicPrefixEdit, Qt::Key_Return);
    EXPECT_EQ(file.Read().MqttTopicPrefix, "office/north");
    ASSERT_EQ(handedBack.size(), 1u);

    // A prefix the file holds is shown as it is, with the same sentence, and
    // the file's other unusable values are named at the top.
    WriteFile(file.Path(), "[MQTT]\r\nEnabled=1\r\nTopicPrefix=home/#\r\nPort=-5\r\n");
    Show(window);
    EXPECT_EQ(window.TopicPrefixEdit->text(), QStringLiteral("home/#"));
    EXPECT_EQ(window.PrefixHint->text().toStdString(), "The topic prefix cannot hold \"#\": it is a wildcard in MQTT.");
    EXPECT_TRUE(window.FileProblems->isVisible());
    EXPECT_EQ(window.FileProblems->text(),
              QStringLiteral("integrations.ini: [MQTT] Port=-5 is not a port (1 to 65535); 1883 is used.\n"
                             "integrations.ini: [MQTT] TopicPrefix cannot be used, so MQTT stays off. The topic "
                             "prefix cannot hold \"#\": it is a wildcard in MQTT."));
    // A clean file hides the problems line again on the next Show.
    WriteFile(file.Path(), "[MQTT]\r\nEnabled=1\r\n");
    Show(window);
    EXPECT_FALSE(window.FileProblems->isVisible());
}

TEST_F(IntegrationsWindowTest, CloseEnterAndEscapeCloseTheWindow) {
    TIntegrations window;
    Own(window);
    Show(window);
    ASSERT_NE(window.CloseButton, nullptr);
    QTest::mouseClick(window.CloseButton, Qt::LeftButton);
    EXPECT_FALSE(window.isVisible());

    // MQTT on, so HostEdit and PortEdit are enabled and can take focus for the key tests.
    WriteFile(file.Path(), "[MQTT]\r\nEnabled=1\r\n");
    for (QWidget* focus : std::initializer_list<QWidget*>{window.NotifyBox, window.HostEdit, window.PortEdit}) {
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            Show(window);
            focus->setFocus();
            // Return, Enter and Escape must close the window whether a box or a text field has
            // focus.
            QTest::keyClick(focus, key);
            EXPECT_FALSE(window.isVisible()) << focus->metaObject()->className() << " " << key;
        }
    }
}

TEST_F(IntegrationsWindowTest, EveryBoxAndFieldHasAKeyOfItsOwn) {
    WriteFile(file.Path(), "[MQTT]\r\nEnabled=1\r\n");
    TIntegrations window;
    Own(window);
    Show(window);

    // Alt and a letter, each letter once on a page together with the
    // window's own buttons (a hidden page's keys do nothing).
    std::map<QChar, QString> letters;
    std::size_t total = 0;
    // Takes the letter after the first ampersand, in lower case, and fails the test if that letter
    // is already used on the current page; returns false when there is no ampersand or it is the
    // last character.
    auto take = [&](const QString& text) {
        const qsizetype amp = text.indexOf(QLatin1Char('&'));
        if (amp < 0 || amp + 1 >= text.size()) return false;
        const QChar letter = text.at(amp + 1).toLower();
        EXPECT_FALSE(letters.count(letter)) << text.toStdString() << " and " << letters[letter].toStdString();
        letters[letter] = text;
        ++total;
        return true;
    };
    const auto takeAll = [&](QWidget* part, Qt::FindChildOptions options) {
        for (const QCheckBox* box : part->findChildren<QCheckBox*>(options)) {
            EXPECT_TRUE(take(box->text())) << box->text().toStdString();
        }
        // Push buttons are counted when they have a letter, but, unlike boxes and buddied labels,
        // they are not required to have one.
        for (const QAbstractButton* button : part->findChildren<QPushButton*>(options)) take(button->text());
        for (const QLabel* label : part->findChildren<QLabel*>(options)) {
            if (label->buddy() != nullptr) {
                EXPECT_TRUE(take(label->text())) << label->text().toStdString();
            }
        }
    };
    for (int page = 0; page < window.Pages->count(); ++page) {
        // Letters only need to be unique per page, so the map starts over for each page, seeded
        // with the close button's letter.
        letters.clear();
        take(window.CloseButton->text());
        takeAll(window.Pages->widget(page), Qt::FindChildrenRecursively);
    }
    // The close button is counted once per page; subtracting the page count and adding one counts
    // it once. With 3 pages and 31 taken, 31 − 3 + 1 = 29.
    EXPECT_EQ(total - static_cast<std::size_t>(window.Pages->count()) + 1, 29u);

    // The keys do what they say (a button's key clicks it a moment later).
    QTest::keyClick(&window, Qt::Key_D, Qt::AltModifier);
    // The key clicks the box only a moment later, so the test waits instead of checking at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.NotifyBox->isChecked(); }));
    EXPECT_TRUE(file.Read().NotifyEnabled);
    // Alt+T only reaches the prefix field while its page is showing.
    window.ShowPageOf(window.TopicPrefixEdit);
    QTest::keyClick(&window, Qt::Key_T, Qt::AltModifier);
    EXPECT_TRUE(window.TopicPrefixEdit->hasFocus());
    QTest::keyClick(&window, Qt::Key_C, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window.isVisible(); }));
}

TEST_F(IntegrationsWindowTest, ThePasswordIsNeverShownAndMakesTheFilePrivate) {
    WriteFile(file.Path(), "[MQTT]\r\nEnabled=1\r\nPassword=hunter2\r\n");
    TIntegrations window;
    Own(window);
    Show(window);
    EXPECT_EQ(window.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(window.PasswordEdit->displayText().contains(QStringLiteral("hunter2")));
    // Seven characters are shown as seven mask characters and never as the text.
    EXPECT_EQ(window.PasswordEdit->displayText().size(), 7);  // one bullet a character

    Retype(window.PasswordEdit, QStringLiteral("n3w"));
    window.HostEdit->setFocus();
    EXPECT_EQ(file.Read().MqttPassword, "n3w");
    EXPECT_FALSE(window.PasswordEdit->displayText().contains(QStringLiteral("n3w")));
    struct stat st {};
    ASSERT_EQ(::stat(file.Path().c_str(), &st), 0);
    // Once a password is written, the file's permission bits must be owner read and write only.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // No label anywhere in the window may carry the new password, including state or problem
    // lines.
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("n3w"))) << label->text().toStdString();
    }
}

TEST_F(IntegrationsWindowTest, TheStateLineShowsWhatItIsGivenAsPlainText) {
    TIntegrations window;
    Own(window);
    Open(window);
    window.ShowMqttState("Connected to broker.lan:1883");
    EXPECT_EQ(window.MqttState->text(), QStringLiteral("Connected to broker.lan:1883"));
    // The bytes above 0x7F come back as the code points of the same values, and the markup stays
    // literal text.
    window.ShowMqttState("Not connected: <b>refused</b> \xAB" "caf\xE9\xBB");
    EXPECT_EQ(window.MqttState->text(), QStringLiteral("Not connected: <b>refused</b> \u00ABcaf\u00E9\u00BB"));
    // Plain text format is what keeps the angle brackets from being read as markup.
    EXPECT_EQ(window.MqttState->textFormat(), Qt::PlainText);
}

TEST_F(IntegrationsWindowTest, AFileThatCannotBeWrittenIsReportedAndTheChangeStillHolds) {
    RecordingDialogs dialogs;
    // A folder at the file's path makes every write fail.
    ASSERT_EQ(::mkdir(file.Path().c_str(), 0700), 0);
    TIntegrations window;
    bool handedBack = false;
    Own(window, [&](const IntegrationSettings& s) { handedBack = s.NotifyEnabled; });
    Open(window);
    Click(window.NotifyBox);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Unable to write to " + file.Path());
    EXPECT_TRUE(handedBack);
    // The window keeps the change even though the write failed.
    EXPECT_TRUE(window.Settings().NotifyEnabled);
}

// The numbers and contacts part: a country is taken only when the number
// library knows it (the note says why not), the texts when the user leaves
// them, the minutes only in range, the CardDAV password masked and private.
TEST_F(IntegrationsWindowTest, TheContactsFieldsAreTakenWhenUsable) {
    TIntegrations window;
    std::vector<IntegrationSettings> handedBack;
    Own(window, [&](const IntegrationSettings& s) { handedBack.push_back(s); });
    Show(window);

    // XX is not a country the number library knows, so the hint shows and leaving the field takes
    // nothing.
    Retype(window.CountryEdit, QStringLiteral("XX"));
    EXPECT_TRUE(window.CountryHint->isVisible());
    window.VCardFileEdit->setFocus();
    EXPECT_TRUE(handedBack.empty());
    EXPECT_EQ(file.Read().NumbersCountry, "");
    Retype(window.CountryEdit, QStringLiteral("gb"));
    EXPECT_FALSE(window.CountryHint->isVisible());
    window.VCardFileEdit->setFocus();
    // The country is stored in the same case as it was typed.
    EXPECT_EQ(file.Read().NumbersCountry, "gb");

    Retype(window.VCardFileEdit, QStringLiteral("/home/ann/contacts.vcf"));
    Retype(window.CardDavUrlEdit, QStringLiteral("https://dav.example.org/ann/book/"));
    // 0 minutes is out of range; leaving the field puts the stored 15 back, and then 60 is typed.
    Retype(window.CardDavMinutesEdit, QStringLiteral("0"));
    window.CardDavUserEdit->setFocus();
    EXPECT_EQ(window.CardDavMinutesEdit->text(), QStringLiteral("15"));
    Retype(window.CardDavMinutesEdit, QStringLiteral("60"));
    Retype(window.CardDavPasswordEdit, QStringLiteral("hunter2"));
    EXPECT_EQ(window.CardDavPasswordEdit->echoMode(), QLineEdit::Password);
    // Closing takes the password still in its field.
    QTest::mouseClick(window.CloseButton, Qt::LeftButton);

    const IntegrationSettings s = file.Read();
    EXPECT_EQ(s.ContactsVCardFile, "/home/ann/contacts.vcf");
    EXPECT_EQ(s.CardDavUrl, "https://dav.example.org/ann/book/");
    EXPECT_EQ(s.CardDavMinutes, 60);
    EXPECT_EQ(s.CardDavPassword, "hunter2");
    EXPECT_EQ(handedBack.back(), s);
    struct stat st {};
    ASSERT_EQ(::stat(file.Path().c_str(), &st), 0);
    // As with the MQTT password, the CardDAV password makes the file private.
    EXPECT_EQ(st.st_mode & 07777, 0600u);

    window.ShowContactsState("The vCard file <x> cannot be read.");
    EXPECT_EQ(window.ContactsState->text(), QStringLiteral("The vCard file <x> cannot be read."));
    // The contacts state line also shows angle brackets as plain text.
    EXPECT_EQ(window.ContactsState->textFormat(), Qt::PlainText);
}

}  // namespace
