#pragma once
// Reads a CardDAV address book (its collection URL) over HTTPS, asynchronously
// on the thread of its owner's event loop; nothing here ever waits for the
// server. Each look first asks for the book's version (PROPFIND, Depth 0:
// ctag, sync token, ETag); an unchanged book costs that one small request,
// a changed one is fetched whole (REPORT addressbook-query).
//
// The user name and password go only to the configured scheme, host and
// port: a redirect to the same place is followed, a redirect anywhere else
// is not (and is reported). Certificates are checked against the system's.
// A wrong password, an unreachable server or an answer that cannot be read
// keeps the contacts of the last good read; each such problem is reported
// once, until a read succeeds again.

#include <QNetworkAccessManager>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <string>
#include <vector>

#include "app/contacts/ContactSettings.h"
#include "app/contacts/VCard.h"

class QNetworkReply;

class CardDavClient : public QObject {
    Q_OBJECT

public:
    // Uses the CardDAV fields of `settings`; nothing starts before Start().
    explicit CardDavClient(const ContactSettings& settings, QObject* parent = nullptr);
    ~CardDavClient() override;

    // Looks now and then every cardDavMinutes (at least one minute).
    void Start();
    // Looks now, unless a look is under way.
    void Refresh();

    const std::vector<VCardContact>& Contacts() const { return contacts_; }
    bool Busy() const { return reply_ != nullptr; }
    // Requests sent so far, for the log and the tests.
    int RequestsSent() const { return requestsSent_; }

signals:
    // The contacts were read anew from the server.
    void contactsChanged();
    // A sentence for the user (Windows-1252), once per problem.
    void problem(const std::string& text);

private:
    enum class Step { Version, Cards };

    void Send(Step step, const QUrl& url, int redirects);
    void Finished(QNetworkReply* reply, Step step, int redirects);
    void Succeeded();
    void Fail(const std::string& text);
    bool SameOrigin(const QUrl& url) const;

    QUrl url_;
    QByteArray authorization_;
    std::string urlText_;
    int minutes_;
    QNetworkAccessManager network_;
    QTimer timer_;
    QNetworkReply* reply_ = nullptr;
    std::string pendingVersion_;
    std::string version_;
    bool haveContacts_ = false;
    std::vector<VCardContact> contacts_;
    std::string lastProblem_;
    int requestsSent_ = 0;
};
