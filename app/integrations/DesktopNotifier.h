#pragma once
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>
#include <string>

// A desktop notification at each incoming call, through the freedesktop.org
// notification service on the session bus. A later call replaces the earlier
// call's notification. Every request is asynchronous: the user-interface
// thread never waits for the bus or the service. No session bus, no service,
// or a service that fails, is not an error: nothing is shown and nothing is
// reported.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    // Uses the session bus, connected at the first notification.
    explicit DesktopNotifier(QObject* parent = nullptr);
    // Uses `bus` (tests: a bus of their own).
    explicit DesktopNotifier(const QDBusConnection& bus, QObject* parent = nullptr);

    // Off at start; while off, NotifyCall does nothing.
    void SetEnabled(bool on) { enabled_ = on; }
    bool Enabled() const { return enabled_; }

    // One incoming call, texts in Windows-1252 as its row shows them: the
    // summary is the name, the body the number and the company, one to a
    // line (an empty one left out), as plain text.
    void NotifyCall(const std::string& name, const std::string& number, const std::string& company);
    // A call the program refused: "Blocked: <number>, <label>", quiet (low
    // urgency, no sound), replacing the shown notification like a call.
    void NotifyBlocked(const std::string& number, const std::string& label);

    // True while a request waits for the service's answer.
    bool Busy() const { return busy_; }

signals:
    // The service has answered the last request (or it failed) and nothing
    // waits to be sent.
    void Settled();

private:
    struct Request {
        QString summary;
        QString body;
        bool quiet = false;
    };
    void Enqueue(Request request);

    void Send(const Request& request);
    void Answered(bool ok, uint id);

    std::optional<QDBusConnection> bus_;
    bool enabled_ = false;
    bool busy_ = false;
    // The notification to replace: the id the service gave the last one.
    uint shownId_ = 0;
    // A call that came while a request waited; only the newest is kept,
    // since it would replace the others at once.
    std::optional<Request> next_;
};

// The body text for a call: escapes "&", "<" and ">", since a service may
// read the body as markup.
QString NotificationBody(const QString& number, const QString& company);
