// The additions as a user meets them: the real program with the unit
// emulator as COM1, a session bus of the test's own with a notification
// service that records what it is sent, and a real mosquitto broker with a
// subscriber. integrations.ini switches everything on; callerid.ini stays as
// it is.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QObject>
#include <QtTest/QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/integrations/MqttTestBroker.h"
#include "tests/program/ProgramFolderCopy.h"
#include "tests/integrations/PrivateSessionBus.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/Files.h"

namespace {

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using testsupport::ReadFile;
using testsupport::WaitForFileText;

std::string busAddress;

// Records the summaries of the notifications it is sent.
class RecordingNotifications : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList summaries;
    QStringList bodies;

public slots:
    uint Notify(const QString&, uint replacesId, const QString&, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        summaries << summary;
        bodies << body;
        return replacesId != 0 ? replacesId : 7;
    }
};

bool WaitWithEvents(const std::function<bool()>& condition, std::chrono::milliseconds timeout = 20s) {
    return QTest::qWaitFor(condition, static_cast<int>(timeout.count()));
}

TEST(ProgramIntegrations, CallsReachTheDesktopTheBrokerAndTheLogWithTheNetworksNameAndTheKeptCalls) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);

    RecordingNotifications notifications;
    QDBusConnection bus = QDBusConnection::connectToBus(QString::fromStdString(busAddress), QStringLiteral("service"));
    // A private connection must be closed before its last reference goes.
    struct Closer {
        ~Closer() { QDBusConnection::disconnectFromBus(QStringLiteral("service")); }
    } closer;
    ASSERT_TRUE(bus.isConnected()) << bus.lastError().message().toStdString();
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications,
                                   QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.freedesktop.Notifications")));

    mqtttest::TestBroker broker;
    broker.Start();
    mqtttest::TestSubscriber subscriber(broker.Port(), {"office1/#"});
    ASSERT_TRUE(subscriber.WaitReady());

    testsupport::ProgramFolderCopy folder;
    folder.Write("callerid.ini", "[Comport]\r\nPort=1\r\n");
    const std::string settings = "[Notify]\r\nEnabled=1\r\n[Names]\r\nNetworkName=1\r\n[UnitStore]\r\nFetchAtStart=1\r\n"
                                 "[MQTT]\r\nEnabled=1\r\nHost=127.0.0.1\r\nPort=" +
                                 std::to_string(broker.Port()) + "\r\nTopicPrefix=office1\r\nDiscovery=0\r\n";
    folder.Write("integrations.ini", settings);
    folder.Write("blocklist.txt", "01632960100\tSales Pest\n");

    // The unit kept two calls while the program was not running.
    ChildProcess unit(std::string(BR_PROGRAM_DIR) + "/unitsim", {"--link", folder.File("COM1")},
                      folder.File("unitsim.txt"));
    ASSERT_TRUE(unit.ReadLine().has_value()) << unit.Stderr();
    unit.Write("store 01632960111 Nora Quill\nstore 07700900555\n");
    for (int i = 0; i < 100 && !std::filesystem::is_symlink(folder.File("COM1")); ++i) std::this_thread::sleep_for(20ms);

    ChildProcess program(folder.Executable(), {}, folder.File("stderr.txt"));
    const auto diagnosis = [&] {
        return "program: " + program.Stderr() + "\nunit: " + ReadFile(folder.File("unitsim.txt"));
    };
    ASSERT_TRUE(WaitForFileText(folder.File("unitsim.txt"), "ack to clock reply", 20s)) << diagnosis();

    // The kept calls are fetched once the unit answers, named by the network.
    EXPECT_TRUE(WaitForFileText(folder.File("calls.log"), "\tIN\t01632960111\tNora Quill\t", 20s)) << diagnosis();
    EXPECT_TRUE(WaitForFileText(folder.File("calls.log"), "\tIN\t07700900555\tUnknown Caller\t", 20s)) << diagnosis();

    unit.Write("ring 07700900999 J SMITH\n");
    EXPECT_TRUE(WaitForFileText(folder.File("calls.log"), "\tIN\t07700900999\tJ SMITH\tUnknown Company\t", 20s))
        << diagnosis();
    EXPECT_TRUE(WaitWithEvents([&] { return notifications.summaries.contains(QStringLiteral("J SMITH")); }))
        << diagnosis() << notifications.summaries.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(subscriber.WaitFor("office1/status", "online")) << diagnosis();
    EXPECT_TRUE(WaitWithEvents([&] {
        for (const auto& m : subscriber.Messages())
            if (m.topic == "office1/call" && m.payload.find("\"event_type\":\"ring\"") != std::string::npos &&
                m.payload.find("\"name\":\"J SMITH\"") != std::string::npos)
                return true;
        return false;
    })) << diagnosis();
    unit.Write("offhook\n");
    EXPECT_TRUE(subscriber.WaitFor("office1/line", "off_hook")) << diagnosis();
    unit.Write("onhook\n");
    EXPECT_TRUE(subscriber.WaitFor("office1/line", "on_hook")) << diagnosis();

    // A refused call: a quiet notification of its own, "blocked" on MQTT.
    unit.Write("ring 01632960100\n");
    EXPECT_TRUE(WaitForFileText(folder.File("calls.log"), "\tBLK\t01632960100\tSales Pest\t", 20s)) << diagnosis();
    EXPECT_TRUE(WaitWithEvents([&] {
        return notifications.summaries.contains(QStringLiteral("Blocked: 01632960100, Sales Pest"));
    })) << diagnosis() << notifications.summaries.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(WaitWithEvents([&] {
        for (const auto& m : subscriber.Messages())
            if (m.topic == "office1/call" && m.payload.find("\"event_type\":\"blocked\"") != std::string::npos)
                return true;
        return false;
    })) << diagnosis();

    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(20s), 0) << diagnosis();
    // A clean exit leaves "offline" behind; the settings files are as they were.
    EXPECT_TRUE(subscriber.WaitFor("office1/status", "offline")) << diagnosis();
    EXPECT_EQ(ReadFile(folder.File("integrations.ini")), settings);
    EXPECT_EQ(ReadFile(folder.File("callerid.ini")).find("MQTT"), std::string::npos);
}

// A field of a call's JSON as its text: a string's characters, or the word
// of true and false. Enough for the fixed texts these calls have.
std::string Field(const std::string& json, const std::string& key) {
    const std::string tag = "\"" + key + "\":";
    const std::size_t at = json.find(tag);
    if (at == std::string::npos) return "?";
    std::size_t from = at + tag.size();
    if (json[from] == '"') return json.substr(from + 1, json.find('"', from + 1) - from - 1);
    return json.substr(from, json.find_first_of(",}", from) - from);
}

// Each call gives its one beginning and its one end on P/call, also when
// nobody answers it (at the next caller ID, or once it has rung 45 s
// without an off hook); an outgoing call's number goes out whole, once the
// handset is down; P/last_call changes once per call.
TEST(ProgramIntegrations, EveryCallBeginsOnceAndEndsOnceOnTheBroker) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);

    mqtttest::TestBroker broker;
    broker.Start();
    mqtttest::TestSubscriber subscriber(broker.Port(), {"office2/#"});
    ASSERT_TRUE(subscriber.WaitReady());

    testsupport::ProgramFolderCopy folder;
    folder.Write("callerid.ini", "[Comport]\r\nPort=1\r\n");
    folder.Write("integrations.ini", "[MQTT]\r\nEnabled=1\r\nHost=127.0.0.1\r\nPort=" +
                                         std::to_string(broker.Port()) + "\r\nTopicPrefix=office2\r\nDiscovery=0\r\n");
    ChildProcess unit(std::string(BR_PROGRAM_DIR) + "/unitsim", {"--link", folder.File("COM1")},
                      folder.File("unitsim.txt"));
    ASSERT_TRUE(unit.ReadLine().has_value()) << unit.Stderr();
    for (int i = 0; i < 100 && !std::filesystem::is_symlink(folder.File("COM1")); ++i) std::this_thread::sleep_for(20ms);
    ChildProcess program(folder.Executable(), {}, folder.File("stderr.txt"));
    const auto diagnosis = [&] {
        return "program: " + program.Stderr() + "\nunit: " + ReadFile(folder.File("unitsim.txt"));
    };
    ASSERT_TRUE(WaitForFileText(folder.File("unitsim.txt"), "ack to clock reply", 20s)) << diagnosis();
    ASSERT_TRUE(subscriber.WaitFor("office2/status", "online")) << diagnosis();

    const auto payloads = [&](const std::string& topic) {
        std::vector<std::string> out;
        for (const auto& m : subscriber.Messages())
            if (m.topic == topic) out.push_back(m.payload);
        return out;
    };
    const auto callsCome = [&](std::size_t count, std::chrono::milliseconds timeout) {
        return mqtttest::WaitUntil([&] { return payloads("office2/call").size() >= count; }, timeout);
    };

    unit.Write("ring 01632960333\n");
    ASSERT_TRUE(callsCome(1, 20s)) << diagnosis();
    unit.Write("ring 07700900999\n");
    ASSERT_TRUE(callsCome(3, 20s)) << diagnosis();
    // Nobody lifts the handset for the second call.
    ASSERT_TRUE(callsCome(4, 70s)) << diagnosis();
    unit.Write("offhook\ndial 0123\nonhook\n");
    ASSERT_TRUE(callsCome(6, 20s)) << diagnosis();

    // Everything the program published is in once its "offline" has come.
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(20s), 0) << diagnosis();
    ASSERT_TRUE(subscriber.WaitFor("office2/status", "offline")) << diagnosis();

    const std::vector<std::string> calls = payloads("office2/call");
    std::vector<std::string> seen;
    for (const std::string& call : calls) {
        seen.push_back(Field(call, "event_type") + " " + Field(call, "number") + " " + Field(call, "answered") +
                       (Field(call, "duration").empty() ? "" : " timed"));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"ring 01632960333 false", "end 01632960333 false",
                                              "ring 07700900999 false", "end 07700900999 false",
                                              "dial 0123 false timed", "end 0123 true timed"}));
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(payloads("office2/last_call"), (std::vector<std::string>{calls[0], calls[2], calls[4]}));
}

}  // namespace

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

#include "ProgramIntegrationsTest.moc"
