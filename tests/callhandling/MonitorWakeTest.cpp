// Waking the monitor needs a QGuiApplication, one per process: this program
// is run once offscreen and once on an X server without DPMS (Xvfb). Both
// must do nothing and say nothing.

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "app/main/window/MonitorWake.h"
#include "tests/support/Files.h"

namespace {

// What the code under test writes to standard error.
class StderrCapture {
public:
    explicit StderrCapture(const std::string& path) : path_(path) {
        std::fflush(stderr);
        saved_ = ::dup(2);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ::dup2(fd, 2);
        ::close(fd);
    }
    std::string Finish() {
        std::fflush(stderr);
        ::dup2(saved_, 2);
        ::close(saved_);
        return testsupport::ReadFile(path_);
    }

private:
    std::string path_;
    int saved_ = -1;
};

TEST(WakeMonitor, DoesNothingAndSaysNothingWithoutDpms) {
    int argc = 1;
    char name[] = "monitorwake_test";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    // The registration chose the platform.
    EXPECT_EQ(QGuiApplication::platformName(), qEnvironmentVariable("QT_QPA_PLATFORM"));
    if (QGuiApplication::platformName() == "xcb") {
        const auto* x11 = app.nativeInterface<QNativeInterface::QX11Application>();
        ASSERT_TRUE(x11 != nullptr && x11->display() != nullptr);
    }

    testsupport::TempFolder folder;
    StderrCapture capture(folder.File("stderr"));
    WakeMonitor();
    WakeMonitor();
    EXPECT_EQ(capture.Finish(), "");
}

}  // namespace
