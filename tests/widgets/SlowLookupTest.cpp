// The main window while the broker's host name takes long to look up (no
// name server answers): a change of the MQTT settings never waits for the
// look-up, so the window goes on handling its events.
#include <gtest/gtest.h>

#include <QTimer>
#include <QtTest/QTest>
#include <filesystem>
#include <memory>

#include "app/main/window/MainWindow.h"
#include "app/main/window/ProgramWindows.h"
#include "tests/support/Files.h"
#include "tests/widgets/RecordingDialogs.h"
#include "tests/widgets/SlowLookup.h"

namespace {

using namespace std::chrono_literals;

TEST(SlowLookup, ChangingTheBrokerWhileItsNameIsLookedUpLeavesTheWindowFree) {
    testsupport::TempFolder folder;
    RecordingDialogs dialogs;
    for (const char* name : {"libtavi.so", "automation.reg", "offhook.bmp", "onhook.bmp"})
        std::filesystem::copy_file(std::string(BR_PROGRAM_DIR) + "/" + name, folder.File(name));
    folder.Write("callerid.ini", "[Comport]\r\nPort=99\r\n");
    folder.Write("integrations.ini", "[MQTT]\r\nEnabled=1\r\nHost=first.slow.test\r\n");
    PageServer::Options anyPort;
    anyPort.port = 0;
    ProgramData data(folder.Path(), WorkArea{1024, 768}, anyPort);
    ProgramParts parts(data);
    auto form1 = std::make_unique<TForm1>(data, parts);
    CreateProgramWindows(*form1);
    ASSERT_TRUE(slowlookup::WaitUntilOneHangs(5s));

    // What the Integrations window does when the user has typed a new host.
    data.Integrations().MqttHost = "second.slow.test";
    form1->ApplyIntegrations();
    int endedWhenHandled = -1;
    QTimer::singleShot(0, form1.get(), [&] {
        endedWhenHandled = slowlookup::Ended();
        slowlookup::Release();
    });
    EXPECT_TRUE(QTest::qWaitFor([&] { return endedWhenHandled >= 0; }, 5000));
    EXPECT_EQ(endedWhenHandled, 0) << "the window waited for the look-up of the old host to end";
    slowlookup::Release();
    (void)form1->CloseForShutdown();
}

}  // namespace
