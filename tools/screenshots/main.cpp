// screenshots: pictures of every window of the program, for a person to look
// at. It builds the program's own windows over a program folder (normally a
// copy whose COM1 is the unit emulator's terminal), lets the calls the
// emulator plays arrive for a while, and saves one PNG per window.
//
//   screenshots PROGRAM_FOLDER OUTPUT_FOLDER [SECONDS]
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QTableView>
#include <QTimer>
#include <cstdio>
#include <string>

#include "app/calllog/CallLogWindow.h"
#include "app/files/FileIo.h"
#include "app/integrations/IntegrationsWindow.h"
#include "app/windows/TrayIcon.h"
#include <QMenu>
#include <QScreen>
#include <QSystemTrayIcon>
#include "app/main/settings/SettingsChoices.h"
#include "app/main/window/MainWindow.h"
#include "app/main/window/ProgramWindows.h"
#include "app/phonebook/AddEntryDialog.h"
#include "app/phonebook/PhoneBookWindow.h"
#include "app/web/RemoteViewWindow.h"
#include "app/windows/AboutBox.h"
#include "app/windows/CallerPopup.h"
#include "app/windows/GeneralSetup.h"
#include "app/windows/ListRuleDialog.h"
#include <QListWidget>
#include <QStackedWidget>

namespace {

void Settle(int milliseconds) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < milliseconds) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Save(QWidget* window, const QString& folder, const char* name) {
    window->show();
    window->raise();
    Settle(400);
    const QString path = folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    const bool saved = window->grab().save(path);
    std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
    return saved;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: screenshots PROGRAM_FOLDER OUTPUT_FOLDER [SECONDS]\n");
        return 2;
    }
    std::string folder = argv[1];
    if (folder.back() != '/') folder += '/';
    const QString output = QString::fromLocal8Bit(argv[2]);
    const int seconds = argc > 3 ? std::stoi(argv[3]) : 20;
    QDir().mkpath(output);

    ProgramData data(folder, WorkArea{1024, 768});
    ProgramParts parts(data);
    TForm1 form1(data, parts);
    const ProgramWindows windows = CreateProgramWindows(form1);
    // A window of a usual size instead of the whole screen, for the picture.
    form1.setWindowState(Qt::WindowNoState);
    form1.resize(900, 420);
    form1.show();
    // The pop-up must not stop the calls: show it without its modal loop.
    form1.Settings().Popup = false;
    Settle(seconds * 1000);

    bool ok = Save(&form1, output, "main-window");
    ok &= Save(windows.callLog, output, "call-log");
    windows.callLog->hide();
    ok &= Save(windows.phoneBook, output, "phone-book");
    windows.phoneBook->hide();
    windows.addEntry->Prepare("01632960333");
    ok &= Save(windows.addEntry, output, "add-entry");
    windows.addEntry->hide();
    windows.general->SetChoices(GeneralChoicesOf(form1.Settings()));
    ok &= Save(windows.general, output, "general-setup");
    windows.general->hide();
    ok &= Save(windows.remote, output, "remote-viewing");
    windows.remote->hide();
    ok &= Save(windows.about, output, "about");
    windows.about->hide();
    windows.popup->setWindowTitle(QStringLiteral("Tobias Fenwick"));
    windows.popup->Label3->setText(QStringLiteral("Tobias Fenwick"));
    windows.popup->Label6->setText(QStringLiteral("Fenwick & Daughters Removals"));
    windows.popup->Label4->setText(QStringLiteral("01632960333"));
    ok &= Save(windows.popup, output, "caller-popup");
    windows.popup->hide();

    // The Integrations window with MQTT on and a password stored (the file
    // is the program folder's, a copy made for the pictures).
    IntegrationsFile integrationsFile(folder + kIntegrationsFileName);
    IntegrationSettings integrationSettings;
    integrationSettings.NotifyEnabled = true;
    integrationSettings.MqttEnabled = true;
    integrationSettings.MqttHost = "broker.lan";
    integrationSettings.MqttUsername = "ringlore";
    integrationSettings.MqttPassword = "example";
    integrationsFile.WriteAll(integrationSettings);
    TIntegrations integrations;
    integrations.Load(integrationsFile.ReadWithProblems());
    integrations.ShowMqttState("Connected to broker.lan:1883");
    ok &= Save(&integrations, output, "integrations");
    integrations.hide();
    // Its other pages, the Blocking page over lists with a comment, labels,
    // a prefix and a line the reader skips.
    WriteFileAtomically(folder + "blocklist.txt",
                        "# Calls we never want\n01632 960444\tSurvey calls\n0871*\tPremium lines\n"
                        "012*\tToo short\n");
    WriteFileAtomically(folder + "allowlist.txt", "01632 960888\tSurgery\n");
    integrations.ShowLists(folder);
    const char* const pageNames[] = {"integrations-mqtt", "integrations-contacts", "integrations-server",
                                     "integrations-blocking"};
    for (int page = 1; page < integrations.Pages->count() && page <= 4; ++page) {
        integrations.PageList->setCurrentRow(page);
        ok &= Save(&integrations, output, pageNames[page - 1]);
        integrations.hide();
    }
    integrations.PageList->setCurrentRow(0);

    // Blocking a number the phone book names: the dialog says the book wins.
    ListRuleDialog blockDialog(ListKind::Block, "01632960333", true);
    blockDialog.LabelEdit->setText(QStringLiteral("Removals again"));
    ok &= Save(&blockDialog, output, "block-number");
    blockDialog.hide();

    // The same window over a file with a value it cannot use, with a topic
    // prefix being typed that the broker cannot take.
    WriteFileAtomically(integrationsFile.Path(),
                        "[MQTT]\r\nEnabled=1\r\nHost=broker.lan\r\nPort=18 83\r\nTopicPrefix=office/north\r\n");
    integrations.Load(integrationsFile.ReadWithProblems());
    integrations.show();
    integrations.ShowPageOf(integrations.TopicPrefixEdit);
    integrations.TopicPrefixEdit->setText(QStringLiteral("office/+"));
    integrations.ShowMqttState("Not connected: cannot reach broker.lan:1883: Connection refused");
    ok &= Save(&integrations, output, "integrations-refusals");
    integrations.hide();

    // The tray icon with its menu open, where the desktop has a tray (the
    // script starts a tray host in the virtual display): the whole screen.
    if (QSystemTrayIcon::isSystemTrayAvailable() && form1.Tray() != nullptr) {
        Settle(500);
        form1.Tray()->Menu()->popup(QPoint(1050, 40));
        Settle(500);
        const QString path = output + QStringLiteral("/tray.png");
        const bool saved = QGuiApplication::primaryScreen()->grabWindow(0).copy(700, 0, 580, 240).save(path);
        std::printf("%s %s\n", saved ? "saved" : "FAILED", qPrintable(path));
        ok &= saved;
        form1.Tray()->Menu()->hide();
    } else {
        std::printf("no system tray: no picture of the tray icon\n");
    }
    (void)form1.CloseForShutdown();
    return ok ? 0 : 1;
}
