// BrisaRinglore: the program's start. Creates the windows in their order,
// runs the event loop, and ends on the main window's close, on SIGTERM or
// SIGINT, or at the end of the desktop session.
#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>
#include <QSocketNotifier>
#include <cstdio>
#include <memory>

#include "app/main/MainWindow.h"
#include "app/main/ProgramWindows.h"
#include "app/main/ShutdownSignal.h"
#include "app/tavilib/ProgramFolder.h"
#include "app/windows/QtText.h"
#include "app/windows/UserDialogs.h"

namespace {

// Where nobody can close a message box (no display of its own), the reason
// goes to standard error only.
bool HasRealDisplay() {
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

}  // namespace

int main(int argc, char** argv) {
    const int shutdownFd = InstallShutdownSignalPipe();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brisa Ringlore"));
    // The main window's close ends the program, not the last window hidden.
    QApplication::setQuitOnLastWindowClosed(false);

    // SIGTERM and SIGINT are watched from the start: one that arrives while
    // start-up still shows a message box ends start-up there, and the program
    // then closes as soon as its windows exist.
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
        form1 = std::make_unique<TForm1>(tavilib::ProgramFolder());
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
