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
    // The owner's settings: given to the window, and where every change it
    // hands back goes.
    RemoteViewChoices settings;
    int rebuilds = 0;
    int rebuiltWithMinutes = 0;  // the owner's interval when "Update" rebuilt the page
    std::unique_ptr<PageService> page;  // outlives the window
    std::unique_ptr<TForm8> window;

    void Create(PageServer::Options options = AnyPort()) {
        window.reset();
        page = std::make_unique<PageService>(std::move(options));
        window = std::make_unique<TForm8>(settings, *page, [this] {
            ++rebuilds;
            rebuiltWithMinutes = settings.HttpRefreshTime;
        }, nullptr);
        window->changed = [this](const RemoteViewChoices& changed) { settings = changed; };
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
        EXPECT_EQ(window->Choices(), settings);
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
            EXPECT_EQ(rebuiltWithMinutes, c.stored) << c.typed;  // handed back before the rebuild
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
    Create(same);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "Could not bind socket. Address and port are already in use.");
    EXPECT_TRUE(window->CheckBox1->isChecked());
    EXPECT_TRUE(settings.HttpEnabled);
    EXPECT_FALSE(window->Server().IsActive());
    // The other steps still ran.
    EXPECT_EQ(window->Edit1->text(), QString::number(settings.HttpRefreshTime));
    // The window says why nobody can see the page.
    window->show();
    EXPECT_TRUE(window->StateLabel->isVisible());
    EXPECT_EQ(window->StateLabel->text(),
              "The page is not being served: Could not bind socket. Address and port are already in use.");
}

// The same failure is told once: not again at every rebuild (every call),
// again when its text changes or after the server ran in between.
TEST(PageServiceReports, TheSameFailureIsToldOnceUntilTheServerHasRun) {
    PageServer other(AnyPort());
    other.Start();
    PageServer::Options same;
    same.port = other.Port();
    PageService page(same);
    const std::string busy = "Could not bind socket. Address and port are already in use.";
    EXPECT_EQ(page.Start(), busy);
    EXPECT_EQ(page.Rebuild({"a"}, true), std::nullopt);
    EXPECT_EQ(page.Rebuild({"b"}, true), std::nullopt);
    EXPECT_EQ(page.FailureText(), busy);
    // Switched off: not served, and nothing to tell.
    EXPECT_EQ(page.Rebuild({"c"}, false), std::nullopt);
    EXPECT_EQ(page.FailureText(), "");
    // Still the same failure when switched on again: not told again.
    EXPECT_EQ(page.Rebuild({"d"}, true), std::nullopt);
    // The port comes free, the server runs; when it is taken again, that is news.
    other.Stop();
    EXPECT_EQ(page.Rebuild({"e"}, true), std::nullopt);
    EXPECT_TRUE(page.Server().IsActive());
    EXPECT_EQ(page.FailureText(), "");
    page.Server().Stop();
    PageServer again(same);
    again.Start();
    EXPECT_EQ(page.Rebuild({"f"}, true), busy);
}

}  // namespace
