// Desktop notifications against a private D-Bus daemon (a child of the
// test) and a notification service of the test's own on a second
// connection, so that every argument of Notify can be checked.
#include "app/integrations/DesktopNotifier.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QStringList>
#include <QVariantMap>
#include <QtTest/QTest>
#include <memory>
#include <vector>

#include "tests/integrations/PrivateSessionBus.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace {

std::string busAddress;

struct NotifyArgs {
    QString appName;
    uint replacesId;
    QString appIcon;
    QString summary;
    QString body;
    QVariantMap hints;
    int expireTimeout;
};

// What a notification server does with Notify, as far as the program can
// tell: a new id for a new notification, the same id for a replaced one.
class FakeNotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    std::vector<NotifyArgs> calls;

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int expireTimeout) {
        calls.push_back({appName, replacesId, appIcon, summary, body, hints, expireTimeout});
        return replacesId != 0 ? replacesId : nextId_++;
    }

private:
    uint nextId_ = 41;
};

class DesktopNotifierTest : public ::testing::Test {
protected:
    void TearDown() override {
        for (const QString& name : connections_) QDBusConnection::disconnectFromBus(name);
    }

    QDBusConnection Connect(const QString& role) {
        const QString name = QStringLiteral("%1-%2").arg(role).arg(++count_);
        connections_ << name;
        return QDBusConnection::connectToBus(QString::fromStdString(busAddress), name);
    }

    // Starts the fake service on a connection of its own.
    FakeNotificationService& StartService() {
        QDBusConnection bus = Connect(QStringLiteral("service"));
        EXPECT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &service_,
                                       QDBusConnection::ExportAllSlots));
        EXPECT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));
        return service_;
    }

    static bool Settles(DesktopNotifier& notifier) {
        return QTest::qWaitFor([&] { return !notifier.Busy(); }, 5000);
    }

    FakeNotificationService service_;
    QStringList connections_;
    static inline int count_ = 0;
};

TEST_F(DesktopNotifierTest, ACallIsShownWithTheProgramsNameAndIconAndTheNextReplacesIt) {
    FakeNotificationService& service = StartService();
    DesktopNotifier notifier(Connect(QStringLiteral("program")));
    notifier.SetEnabled(true);

    notifier.NotifyCall("Tobias Fenwick", "01632960333", "Fenwick & Daughters <Removals>");
    // Asynchronous: the request is still under way when the call returns.
    EXPECT_TRUE(notifier.Busy());
    ASSERT_TRUE(Settles(notifier));
    ASSERT_EQ(service.calls.size(), 1u);
    const NotifyArgs& first = service.calls[0];
    EXPECT_EQ(first.appName, QStringLiteral("Brisa Ringlore"));
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.appIcon, QStringLiteral("brisa-ringlore"));
    EXPECT_EQ(first.summary, QStringLiteral("Tobias Fenwick"));
    EXPECT_EQ(first.body, QStringLiteral("01632960333\nFenwick &amp; Daughters &lt;Removals&gt;"));
    EXPECT_EQ(first.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("brisa-ringlore"));
    EXPECT_EQ(first.expireTimeout, -1);

    // Windows-1252 texts; no company, so the body is the number alone.
    notifier.NotifyCall("Ren\xE9 M\xFCller", "Number Withheld", "");
    ASSERT_TRUE(Settles(notifier));
    ASSERT_EQ(service.calls.size(), 2u);
    EXPECT_EQ(service.calls[1].replacesId, 41u);
    EXPECT_EQ(service.calls[1].summary, QStringLiteral("Ren\u00E9 M\u00FCller"));
    EXPECT_EQ(service.calls[1].body, QStringLiteral("Number Withheld"));
}

TEST_F(DesktopNotifierTest, ARefusedCallIsQuietAndARingIsNot) {
    FakeNotificationService& service = StartService();
    DesktopNotifier notifier(Connect(QStringLiteral("program")));
    notifier.SetEnabled(true);
    notifier.NotifyBlocked("01632960100", "Sales & Pest");
    ASSERT_TRUE(Settles(notifier));
    notifier.NotifyCall("Ines Marlow", "01632960444", "");
    ASSERT_TRUE(Settles(notifier));
    ASSERT_EQ(service.calls.size(), 2u);

    const NotifyArgs& blocked = service.calls[0];
    EXPECT_EQ(blocked.summary, QStringLiteral("Blocked: 01632960100, Sales & Pest"));  // plain text
    EXPECT_EQ(blocked.body, QString());
    EXPECT_EQ(blocked.hints.value(QStringLiteral("urgency")).toInt(), 0);
    EXPECT_TRUE(blocked.hints.value(QStringLiteral("suppress-sound")).toBool());

    const NotifyArgs& ring = service.calls[1];
    EXPECT_EQ(ring.replacesId, 41u);
    EXPECT_FALSE(ring.hints.contains(QStringLiteral("urgency")));
    EXPECT_FALSE(ring.hints.contains(QStringLiteral("suppress-sound")));
}

TEST_F(DesktopNotifierTest, CallsThatComeBeforeTheServiceAnsweredStillReplaceTheShownOne) {
    FakeNotificationService& service = StartService();
    DesktopNotifier notifier(Connect(QStringLiteral("program")));
    notifier.SetEnabled(true);
    notifier.NotifyCall("First", "1", "");
    notifier.NotifyCall("Second", "2", "");
    notifier.NotifyCall("Third", "3", "");
    ASSERT_TRUE(Settles(notifier));
    // The second was overtaken by the third before it could be sent.
    ASSERT_EQ(service.calls.size(), 2u);
    EXPECT_EQ(service.calls[0].summary, QStringLiteral("First"));
    EXPECT_EQ(service.calls[1].summary, QStringLiteral("Third"));
    EXPECT_EQ(service.calls[1].replacesId, 41u);
}

TEST_F(DesktopNotifierTest, TheSessionBusIsUsedByDefault) {
    FakeNotificationService& service = StartService();
    DesktopNotifier notifier;  // main() pointed the session bus at the private daemon
    notifier.SetEnabled(true);
    notifier.NotifyCall("Ines Marlow", "01632960444", "Marlow Dental");
    ASSERT_TRUE(Settles(notifier));
    ASSERT_EQ(service.calls.size(), 1u);
    EXPECT_EQ(service.calls[0].body, QStringLiteral("01632960444\nMarlow Dental"));
}

TEST_F(DesktopNotifierTest, SwitchedOffNothingIsSent) {
    FakeNotificationService& service = StartService();
    DesktopNotifier notifier(Connect(QStringLiteral("program")));
    notifier.NotifyCall("Ada Lumen", "01632960999", "Lumen Lighting");
    EXPECT_FALSE(notifier.Busy());
    notifier.SetEnabled(true);
    notifier.SetEnabled(false);
    notifier.NotifyCall("Ada Lumen", "01632960999", "Lumen Lighting");
    QTest::qWait(100);
    EXPECT_TRUE(service.calls.empty());
}

TEST_F(DesktopNotifierTest, NoServiceOrNoBusIsQuietlyNothing) {
    static QStringList warnings;
    warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType type, const QMessageLogContext&, const QString& text) {
            if (type != QtDebugMsg) warnings << text;
        });

    DesktopNotifier notifier(Connect(QStringLiteral("program")));
    notifier.SetEnabled(true);
    notifier.NotifyCall("Ada Lumen", "01632960999", "");
    EXPECT_TRUE(notifier.Busy());  // the bus answers, not the caller
    ASSERT_TRUE(Settles(notifier));

    // A later service is asked for a new notification, not to replace one.
    FakeNotificationService& service = StartService();
    notifier.NotifyCall("Ada Lumen", "01632960999", "");
    ASSERT_TRUE(Settles(notifier));
    ASSERT_EQ(service.calls.size(), 1u);
    EXPECT_EQ(service.calls[0].replacesId, 0u);

    // A bus that cannot be reached: nothing waits, nothing is sent.
    testsupport::TempFolder dir;
    const QString nowhere = QStringLiteral("nowhere-%1").arg(++count_);
    connections_ << nowhere;
    DesktopNotifier unconnected(
        QDBusConnection::connectToBus(QStringLiteral("unix:path=%1").arg(QString::fromStdString(dir.File("none"))),
                                      nowhere));
    unconnected.SetEnabled(true);
    unconnected.NotifyCall("Ada Lumen", "01632960999", "");
    EXPECT_FALSE(unconnected.Busy());

    qInstallMessageHandler(previous);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

}  // namespace

// Starts the private bus before anything of Qt can connect to a bus, so that
// the desktop's own bus and notification server are never touched.
int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    const testsupport::PrivateSessionBus bus;
    if (bus.Address().empty()) {
        std::fprintf(stderr, "dbus-daemon did not start: %s\n", bus.Error().c_str());
        return 1;
    }
    busAddress = bus.Address();
    int result = 0;
    {
        QCoreApplication app(argc, argv);
        result = RUN_ALL_TESTS();
    }
    return result;
}

#include "DesktopNotifierTest.moc"
