// The tray icon on a real X server (Xvfb) with a tray of the test's own:
// a tray that starts after the program, and clicks while a modal window is
// open. Without an X server (offscreen) there is no tray to test against.
#include "app/windows/TrayIcon.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QWidget>
#include <QtTest/QTest>

#include "tests/widgets/TestTrayHost.h"

namespace {

// Runs the program's events and the tray's until `done` holds (5 s at most).
template <class Done>
bool WaitFor(TestTrayHost& host, Done done) {
    return QTest::qWaitFor(
        [&] {
            host.Poll();
            return done();
        },
        5000);
}

// Runs both for a while, for what must not happen.
void Settle(TestTrayHost& host) {
    (void)QTest::qWaitFor(
        [&] {
            host.Poll();
            return false;
        },
        300);
}

// The icon the tray holds once the program has settled (Qt may make its
// icon window anew when it sees the tray arrive); 0 when none came.
xcb_window_t DockedIcon(TestTrayHost& host) {
    if (!WaitFor(host, [&] { return !host.Poll().empty(); })) return 0;
    Settle(host);
    const std::vector<xcb_window_t> icons = host.Poll();
    return icons.size() == 1 ? icons[0] : 0;
}

class TrayIconTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() != QLatin1String("xcb")) GTEST_SKIP() << "needs an X server";
    }
};

TEST_F(TrayIconTest, ATrayThatStartsAfterTheProgramGetsTheIconAndItsClicks) {
    QWidget window;
    TrayIcon tray(window, {});
    EXPECT_FALSE(tray.Visible());  // no tray yet

    TestTrayHost host;
    ASSERT_TRUE(host.Ok());
    const xcb_window_t icon = DockedIcon(host);
    ASSERT_NE(icon, 0u);
    EXPECT_TRUE(tray.Visible());
    host.Click(icon);
    EXPECT_TRUE(WaitFor(host, [&] { return window.isVisible(); }));
    host.Click(icon);
    EXPECT_TRUE(WaitFor(host, [&] { return !window.isVisible(); }));
}

TEST_F(TrayIconTest, AClickWhileAModalWindowIsOpenShowsTheWindowAndRaisesTheModalOne) {
    TestTrayHost host;
    ASSERT_TRUE(host.Ok());
    QWidget window;  // in the tray: hidden
    TrayIcon tray(window, {});
    const xcb_window_t icon = DockedIcon(host);
    ASSERT_NE(icon, 0u);

    // A box that asks something while the window is away.
    QDialog box(&window);
    box.setWindowModality(Qt::ApplicationModal);
    box.show();
    host.Click(icon);
    EXPECT_TRUE(WaitFor(host, [&] { return window.isVisible(); }));
    EXPECT_TRUE(WaitFor(host, [&] { return box.isActiveWindow(); }));

    // Another click never hides the window behind the box.
    host.Click(icon);
    Settle(host);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(box.isVisible());

    // Once the box is answered, a click hides the window again.
    box.accept();
    host.Click(icon);
    EXPECT_TRUE(WaitFor(host, [&] { return !window.isVisible(); }));
}

}  // namespace
