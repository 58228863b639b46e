#include "app/integrations/DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QStringList>
#include <QVariantMap>

#include "platform/objectmodel/Cp1252.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kAppName = QStringLiteral("Brisa Ringlore");
// The name under which the program's icon and menu entry are installed.
const QString kIconName = QStringLiteral("brisa-ringlore");
// A service that does not answer within this time is given up on, so that
// later calls are not held back by it for long.
constexpr int kReplyTimeoutMs = 5000;

QString FromCp1252(const std::string& bytes) {
    const std::u16string wide = automation::Cp1252ToUtf16(bytes);
    return QString(reinterpret_cast<const QChar*>(wide.data()), static_cast<qsizetype>(wide.size()));
}

QString EscapeMarkup(QString text) {
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

}  // namespace

QString NotificationBody(const QString& number, const QString& company) {
    QStringList lines;
    if (!number.isEmpty()) lines << EscapeMarkup(number);
    if (!company.isEmpty()) lines << EscapeMarkup(company);
    return lines.join(QLatin1Char('\n'));
}

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent) {}

DesktopNotifier::DesktopNotifier(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {}

void DesktopNotifier::NotifyCall(const std::string& name, const std::string& number, const std::string& company) {
    if (!enabled_) return;
    // Summaries are plain text by the protocol; only the body may be markup.
    Enqueue({FromCp1252(name), NotificationBody(FromCp1252(number), FromCp1252(company))});
}

void DesktopNotifier::NotifyBlocked(const std::string& number, const std::string& label) {
    if (!enabled_) return;
    Enqueue({FromCp1252("Blocked: " + number + ", " + label), QString(), true});
}

void DesktopNotifier::Enqueue(Request request) {
    if (busy_) {
        // The id of the notification to replace is not known yet.
        next_ = std::move(request);
        return;
    }
    Send(request);
}

void DesktopNotifier::Send(const Request& request) {
    if (!bus_) bus_ = QDBusConnection::sessionBus();
    if (!bus_->isConnected()) return;

    QDBusMessage message = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), kIconName);
    if (request.quiet) {
        // Low urgency and no sound: news, nothing to answer.
        hints.insert(QStringLiteral("urgency"), QVariant::fromValue(static_cast<uchar>(0)));
        hints.insert(QStringLiteral("suppress-sound"), true);
    }
    message << kAppName << shownId_ << kIconName << request.summary << request.body << QStringList() << hints
            << -1;
    busy_ = true;
    auto* watcher = new QDBusPendingCallWatcher(bus_->asyncCall(message, kReplyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
        const QDBusPendingReply<uint> reply = *call;
        call->deleteLater();
        Answered(reply.isValid(), reply.isValid() ? reply.value() : 0);
    });
}

void DesktopNotifier::Answered(bool ok, uint id) {
    busy_ = false;
    // After a failed request the notification shown before, if any, is
    // still the one to replace.
    if (ok) shownId_ = id;
    if (next_) {
        const Request request = std::move(*next_);
        next_.reset();
        Send(request);
        if (busy_) return;
    }
    emit Settled();
}
