// The remote-viewing window and the page it publishes, with the main window's
// page build: the boxes, "Update", the address lines, and what a client on
// 127.0.0.1 receives.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <memory>

#include "app/web/RemoteViewWindow.h"
#include "app/windows/LinkLabel.h"
#include "tests/web/LoopbackClient.h"
#include "tests/widgets/RecordingDialogs.h"

namespace {

using webtest::LoopbackClient;

PageServer::Options AnyPort() {
    PageServer::Options options;
    options.port = 0;
    return options;
}

struct RemoteViewFixture : ::testing::Test {
    RecordingDialogs dialogs;
    TSettings settings;
    int rebuilds = 0;
    std::unique_ptr<TForm8> window;

    void Create() {
        window = std::make_unique<TForm8>(settings, [this] { ++rebuilds; }, nullptr, AnyPort());
    }
};

TEST_F(RemoteViewFixture, StartUpTakesTheThreeSettings) {
    const struct {
        bool enabled;
        bool refresh;
        int minutes;
    } cases[] = {{false, true, 5}, {true, false, 60}, {true, true, 0}};
    for (const auto& c : cases) {
        settings.HttpEnabled = c.enabled;
        settings.HttpRefreshEnabled = c.refresh;
        settings.HttpRefreshTime = c.minutes;
        Create();
        EXPECT_EQ(window->CheckBox1->isChecked(), c.enabled);
        EXPECT_EQ(window->CheckBox2->isChecked(), c.refresh);
        EXPECT_EQ(window->Edit1->text(), QString::number(c.minutes));
        EXPECT_EQ(window->Server().IsActive(), c.enabled);
        // The address lines appear once the server was switched on.
        EXPECT_EQ(window->Label3->text(), c.enabled ? QStringLiteral("Enter") : QString());
        EXPECT_EQ(window->Label5->text(),
                  c.enabled ? QStringLiteral("into your browser for remote viewing of the call log.") : QString());
        if (c.enabled) {
            EXPECT_EQ(window->JDUrlLabel1->Url(), QStringLiteral("http://") + window->Label2->text() +
                                                      QStringLiteral(":8079"));
        }
        window.reset();
    }
    EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(RemoteViewFixture, TheBoxesWriteThroughToTheSettings) {
    Create();
    window->CheckBox1->setChecked(true);
    EXPECT_TRUE(settings.HttpEnabled);
    EXPECT_TRUE(window->Server().IsActive());
    window->CheckBox2->setChecked(true);
    EXPECT_TRUE(settings.HttpRefreshEnabled);
    // Unticking changes nothing at once: the server runs until the next rebuild.
    window->CheckBox1->setChecked(false);
    window->CheckBox2->setChecked(false);
    EXPECT_FALSE(settings.HttpEnabled);
    EXPECT_FALSE(settings.HttpRefreshEnabled);
    EXPECT_TRUE(window->Server().IsActive());
}

TEST_F(RemoteViewFixture, UpdateTakesWholeMinutesFromOneToSixty) {
    settings.HttpRefreshTime = 7;
    Create();
    const struct {
        const char* typed;
        int stored;  // 0: refused
    } cases[] = {{"60", 60}, {"1", 1}, {" 12 ", 12}, {"0", 0}, {"61", 0}, {"2.5", 0}, {"abc", 0}, {"", 0}, {"-3", 0}};
    for (const auto& c : cases) {
        settings.HttpRefreshTime = 7;
        rebuilds = 0;
        dialogs.messages.clear();
        window->Edit1->setText(QString::fromLatin1(c.typed));
        window->Button1Click();
        if (c.stored != 0) {
            EXPECT_EQ(settings.HttpRefreshTime, c.stored) << c.typed;
            EXPECT_EQ(rebuilds, 1) << c.typed;
            EXPECT_TRUE(dialogs.messages.empty()) << c.typed;
        } else {
            EXPECT_EQ(settings.HttpRefreshTime, 7) << c.typed;
            EXPECT_EQ(rebuilds, 0) << c.typed;
            ASSERT_EQ(dialogs.messages.size(), 1u) << c.typed;
            EXPECT_EQ(dialogs.messages[0].text, "Interval time need to between 1 and 60 mins. Complete minutes only");
            EXPECT_EQ(window->Edit1->text(), QStringLiteral("5")) << c.typed;
        }
    }
}

TEST_F(RemoteViewFixture, ATakenPortIsReportedAndTheBoxStaysTicked) {
    // Another server holds the port first.
    PageServer other(AnyPort());
    other.Start();
    PageServer::Options same;
    same.port = other.Port();
    settings.HttpEnabled = true;
    window = std::make_unique<TForm8>(settings, [] {}, nullptr, same);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Could not bind socket. Address and port are already in use.");
    EXPECT_TRUE(window->CheckBox1->isChecked());
    EXPECT_TRUE(settings.HttpEnabled);
    EXPECT_FALSE(window->Server().IsActive());
    // The other steps still ran.
    EXPECT_EQ(window->Edit1->text(), QString::number(settings.HttpRefreshTime));
}

}  // namespace
