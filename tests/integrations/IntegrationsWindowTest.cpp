// The Integrations window over an integrations.ini in a folder of the test.
#include "app/integrations/IntegrationsWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QtTest/QTest>
#include <sys/stat.h>

#include "app/files/FileIo.h"
#include "tests/support/Files.h"
#include "tests/widgets/RecordingDialogs.h"

namespace {

using testsupport::ReadFile;
using testsupport::TempFolder;
using testsupport::WriteFile;

class IntegrationsWindowTest : public ::testing::Test {
protected:
    IntegrationsWindowTest() : file(dir.File(kIntegrationsFileName)) {}

    static void Click(QCheckBox* box) { QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2)); }

    static void Retype(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }

    TempFolder dir;
    IntegrationsFile file;
};

TEST_F(IntegrationsWindowTest, ShowingStartsFromTheFileAndWritesNothing) {
    TIntegrations window(file);
    window.show();
    EXPECT_FALSE(window.NotifyBox->isChecked());
    EXPECT_TRUE(window.DiscoveryBox->isChecked());
    EXPECT_EQ(window.HostEdit->text(), QStringLiteral("localhost"));
    EXPECT_EQ(window.PortEdit->text(), QStringLiteral("1883"));
    EXPECT_FALSE(window.HostEdit->isEnabled());  // MQTT is off
    EXPECT_FALSE(PathExists(file.Path()));

    window.hide();
    const std::string text = "[mqtt]\r\nenabled=1\r\nhost=broker\r\nPassword=hunter2\r\n[Notify]\r\nEnabled=1\r\n";
    WriteFile(file.Path(), text);
    window.show();
    EXPECT_TRUE(window.NotifyBox->isChecked());
    EXPECT_TRUE(window.MqttBox->isChecked());
    EXPECT_TRUE(window.HostEdit->isEnabled());
    EXPECT_EQ(window.HostEdit->text(), QStringLiteral("broker"));
    EXPECT_EQ(ReadFile(file.Path()), text);
}

TEST_F(IntegrationsWindowTest, EachBoxIsWrittenToTheFileAtOnceAndHandedBack) {
    TIntegrations window(file);
    std::vector<IntegrationSettings> handedBack;
    window.changed = [&](const IntegrationSettings& s) { handedBack.push_back(s); };
    window.show();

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
    };
    for (const auto& b : boxes) {
        const bool before = file.Read().*(b.field);
        Click(b.box);
        EXPECT_NE(file.Read().*(b.field), before) << b.line;
        EXPECT_NE(ReadFile(file.Path()).find(b.line), std::string::npos) << b.line;
        ASSERT_FALSE(handedBack.empty());
        EXPECT_EQ(handedBack.back(), file.Read()) << b.line;
    }
    EXPECT_EQ(handedBack.size(), std::size(boxes));
}

TEST_F(IntegrationsWindowTest, TextIsWrittenAsTypedAndThePortOnlyWhenItIsOne) {
    WriteFile(file.Path(), "[MQTT]\r\nEnabled=1\r\n");
    TIntegrations window(file);
    window.show();

    Retype(window.HostEdit, QStringLiteral("broker.lan"));
    Retype(window.TopicPrefixEdit, QStringLiteral("house/phone"));
    Retype(window.UsernameEdit, QStringLiteral("ringlore"));
    EXPECT_EQ(file.Read().MqttHost, "broker.lan");
    EXPECT_EQ(file.Read().MqttTopicPrefix, "house/phone");
    EXPECT_EQ(file.Read().MqttUsername, "ringlore");

    Retype(window.PortEdit, QStringLiteral("0"));
    EXPECT_EQ(file.Read().MqttPort, 1883);
    EXPECT_EQ(ReadFile(file.Path()).find("Port="), std::string::npos);
    Retype(window.PortEdit, QStringLiteral("8883"));
    EXPECT_EQ(file.Read().MqttPort, 8883);
    QTest::keyClicks(window.PortEdit, QStringLiteral("9"));
    EXPECT_EQ(file.Read().MqttPort, 8883);
    // Leaving the field with no port in it brings back the stored one.
    QTest::keyClick(window.PortEdit, Qt::Key_Return);
    EXPECT_EQ(window.PortEdit->text(), QStringLiteral("8883"));

    // A character the Windows-1252 file cannot hold is refused, with a word about which.
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("\xC5\x81"));  // Ł
    QApplication::sendEvent(window.HostEdit, &key);
    EXPECT_EQ(window.HostEdit->text(), QStringLiteral("broker.lan"));
    EXPECT_TRUE(window.TextHint->text().contains(QString::fromUtf8("\"\xC5\x81\""))) << window.TextHint->text().toStdString();
}

TEST_F(IntegrationsWindowTest, ThePasswordIsNeverShownAndMakesTheFilePrivate) {
    WriteFile(file.Path(), "[MQTT]\r\nEnabled=1\r\nPassword=hunter2\r\n");
    TIntegrations window(file);
    window.show();
    EXPECT_EQ(window.PasswordEdit->echoMode(), QLineEdit::Password);
    EXPECT_FALSE(window.PasswordEdit->displayText().contains(QStringLiteral("hunter2")));
    EXPECT_EQ(window.PasswordEdit->displayText().size(), 7);  // one bullet a character

    Retype(window.PasswordEdit, QStringLiteral("n3w"));
    EXPECT_EQ(file.Read().MqttPassword, "n3w");
    EXPECT_FALSE(window.PasswordEdit->displayText().contains(QStringLiteral("n3w")));
    struct stat st {};
    ASSERT_EQ(::stat(file.Path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        EXPECT_FALSE(label->text().contains(QStringLiteral("n3w"))) << label->text().toStdString();
    }
}

TEST_F(IntegrationsWindowTest, TheStateLineShowsWhatItIsGivenAsPlainText) {
    TIntegrations window(file);
    window.show();
    window.ShowMqttState("Connected to broker.lan:1883");
    EXPECT_EQ(window.MqttState->text(), QStringLiteral("Connected to broker.lan:1883"));
    window.ShowMqttState("Not connected: <b>refused</b> \xAB" "caf\xE9\xBB");
    EXPECT_EQ(window.MqttState->text(), QStringLiteral("Not connected: <b>refused</b> \u00ABcaf\u00E9\u00BB"));
    EXPECT_EQ(window.MqttState->textFormat(), Qt::PlainText);
}

TEST_F(IntegrationsWindowTest, AFileThatCannotBeWrittenIsReportedAndTheChangeStillHolds) {
    RecordingDialogs dialogs;
    ASSERT_EQ(::mkdir(file.Path().c_str(), 0700), 0);
    TIntegrations window(file);
    bool handedBack = false;
    window.changed = [&](const IntegrationSettings& s) { handedBack = s.NotifyEnabled; };
    window.show();
    Click(window.NotifyBox);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Unable to write to " + file.Path());
    EXPECT_TRUE(handedBack);
    EXPECT_TRUE(window.Settings().NotifyEnabled);
}

}  // namespace
