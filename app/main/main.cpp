// BrisaRinglore: the program's start. Makes sure it can show its windows and
// is the only copy running from its folder, creates the program's data and
// then the windows in their order, runs the event loop, and ends on the main
// window's close, on SIGTERM or SIGINT, or at the end of the desktop session.
#include <QApplication>
#include <QMessageBox>
#include <QScreen>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "app/main/startup/InstanceLock.h"
#include "app/main/window/MainWindow.h"
#include "app/main/startup/ProgramData.h"
#include "app/main/startup/ProgramParts.h"
#include "app/main/window/ProgramWindows.h"
#include "app/main/startup/ShutdownSignal.h"
#include "app/numbers/NumberLibraryWarmUp.h"
#include "app/tavilib/ProgramFolder.h"
#include "app/windows/QtText.h"
#include "app/windows/UserDialogs.h"

namespace {

constexpr const char* kNoDisplay =
    "BrisaRinglore: there is no display to show the program's window on; run it inside a desktop session, "
    "or under a virtual X server (xvfb-run -a BrisaRinglore).\n";

// While the application object connects to the display, Qt's complaints
// are held back: when no display can be reached Qt ends the process with a
// fatal message, and the user gets one sentence and exit code 1 instead.
bool connectingToDisplay = true;
QtMessageHandler defaultHandler = nullptr;

void StartUpMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (connectingToDisplay) {
        if (type == QtFatalMsg) {
            std::fputs(kNoDisplay, stderr);
            std::_Exit(1);
        }
        return;
    }
    defaultHandler(type, context, message);
}

// No platform chosen and no display named: Qt would try X11 and fail.
bool NoDisplayNamed() {
    const auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return !set("QT_QPA_PLATFORM") && !set("DISPLAY") && !set("WAYLAND_DISPLAY");
}

// Where nobody can close a message box (no display of its own), the reason
// goes to standard error only.
bool HasRealDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

void TellUser(const std::string& text) {
    std::fprintf(stderr, "BrisaRinglore: %s\n", text.c_str());
    if (HasRealDisplay())
        QMessageBox::critical(nullptr, QStringLiteral("Brisa Ringlore"), QString::fromLocal8Bit(text.c_str()));
}

WorkArea ScreenWorkArea() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen == nullptr) return {};
    const QRect area = screen->availableGeometry();
    return {area.width(), area.height()};
}

}  // namespace

int main(int argc, char** argv) {
    if (NoDisplayNamed()) {
        std::fputs(kNoDisplay, stderr);
        return 1;
    }
    const int shutdownFd = InstallShutdownSignalPipe();
    defaultHandler = qInstallMessageHandler(StartUpMessageHandler);
    QApplication app(argc, argv);
    connectingToDisplay = false;
    qInstallMessageHandler(defaultHandler);
    QApplication::setApplicationName(QStringLiteral("Brisa Ringlore"));
    // The main window's close ends the program, not the last window hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    std::string folder;
    try {
        folder = tavilib::ProgramFolder();
    } catch (const std::exception& e) {
        TellUser(std::string("the program cannot start: ") + e.what());
        return 1;
    }
    const InstanceLock lock(folder);
    if (lock.Result() == InstanceLock::Outcome::AlreadyRunning) {
        TellUser("Brisa Ringlore is already running from " + folder + "; this copy ends without changing anything.");
        return 1;
    }

    // Declared before the main window, which refers to it to the end.
    ProgramData data(folder, ScreenWorkArea());
    // With a country set, the number library's tables are built beside the
    // start-up instead of at the first call that needs them.
    const NumberLibraryWarmUp numbersWarmUp(data.Integrations().NumbersCountry);

    // SIGTERM and SIGINT are watched from the start: one that arrives while
    // start-up still shows a message box ends start-up there, and the program
    // then closes as soon as its windows exist.
    // The control and the additions outlive the main window, which shows them.
    std::unique_ptr<ProgramParts> parts;
    std::unique_ptr<TForm1> form1;
    bool started = false;
    bool shutdownPending = false;
    int exitCode = 0;
    auto shutdown = [&] {
        const std::vector<std::string> failures = form1->CloseForShutdown();
        for (const std::string& text : failures)
            std::fprintf(stderr, "BrisaRinglore: %s\n", FromQString(MessageText(text)).c_str());
        exitCode = failures.empty() ? 0 : 1;
        QCoreApplication::exit(exitCode);
    };
    if (shutdownFd >= 0) {
        auto* notifier = new QSocketNotifier(shutdownFd, QSocketNotifier::Read, &app);
        QObject::connect(notifier, &QSocketNotifier::activated, &app, [&, notifier] {
            notifier->setEnabled(false);
            ui::SuppressDialogs();
            if (started) {
                shutdown();
            } else {
                shutdownPending = true;
                QCoreApplication::exit(0);  // leaves a start-up message box
            }
        });
    }

    try {
        parts = std::make_unique<ProgramParts>(data);
        form1 = std::make_unique<TForm1>(data, *parts);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "BrisaRinglore: the program cannot start: %s\n", e.what());
        if (HasRealDisplay() && !shutdownPending) {
            QMessageBox::critical(nullptr, QStringLiteral("Brisa Ringlore"),
                                  QStringLiteral("The program cannot start:\n") + QString::fromLocal8Bit(e.what()));
        }
        return 1;
    }
    CreateProgramWindows(*form1);
    started = true;
    if (shutdownPending) {
        shutdown();
        form1.reset();
        return exitCode;
    }
    form1->show();

    QObject::connect(&app, &QGuiApplication::commitDataRequest, form1.get(), [&](QSessionManager&) { shutdown(); });
    QObject::connect(form1.get(), &TForm1::Closed, &app, [] { QCoreApplication::exit(0); });

    const int loopResult = QApplication::exec();
    form1.reset();
    return exitCode != 0 ? exitCode : loopResult;
}
