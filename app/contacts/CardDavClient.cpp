/*
 * Fetches a CardDAV address book with Qt networking on the owner's event loop, one request at a
 * time (reply_). A look starts with a PROPFIND for the book's version. When it matches the last
 * good read it ends there; otherwise a REPORT fetches every card and contacts_ and version_ are
 * replaced. Redirects are followed by hand, only within the configured scheme, host and port,
 * because Authorization is sent only there. Every failure goes through Fail, which reports each
 * distinct text once until a success clears it.
 */
#include "app/contacts/CardDavClient.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <algorithm>

#include "app/contacts/CardDavReply.h"
#include "app/contacts/CardDavUrl.h"
#include "app/contacts/VCardFileSource.h"
#include "platform/objectmodel/Cp1252.h"

namespace {

constexpr int kMaxRedirects = 5;
constexpr int kTransferTimeoutMs = 30000;

const QByteArray kVersionQuery =
    R"(<?xml version="1.0" encoding="utf-8"?>)"
    R"(<d:propfind xmlns:d="DAV:" xmlns:cs="http://calendarserver.org/ns/">)"
    R"(<d:prop><cs:getctag/><d:sync-token/><d:getetag/></d:prop></d:propfind>)";

const QByteArray kCardsQuery =
    R"(<?xml version="1.0" encoding="utf-8"?>)"
    R"(<c:addressbook-query xmlns:d="DAV:" xmlns:c="urn:ietf:params:xml:ns:carddav">)"
    R"(<d:prop><d:getetag/><c:address-data/></d:prop></c:addressbook-query>)";

std::string ProgramText(const QString& text) { return automation::Utf16ToCp1252(text.toStdU16String()); }

QString QtText(const std::string& cp1252) { return QString::fromStdString(automation::Cp1252ToUtf8(cp1252)); }

int PortOf(const QUrl& url) { return url.port(url.scheme().toLower() == "https" ? 443 : 80); }

}  // namespace

CardDavClient::CardDavClient(const ContactSettings& settings, QObject* parent)
    : QObject(parent),
      url_(QtText(settings.cardDavUrl), QUrl::StrictMode),
      urlText_(settings.cardDavUrl),
      minutes_(std::max(1, settings.cardDavMinutes)) {
    // Credentials are sent only when a user name or password is set: "Basic " plus the Base64 of
    // the UTF-8 "user:password".
    if (!settings.cardDavUser.empty() || !settings.cardDavPassword.empty()) {
        const QByteArray account =
            QtText(settings.cardDavUser).toUtf8() + ':' + QtText(settings.cardDavPassword).toUtf8();
        authorization_ = "Basic " + account.toBase64();
    }
    timer_.setInterval(std::chrono::minutes(minutes_));
    connect(&timer_, &QTimer::timeout, this, &CardDavClient::Refresh);
}

CardDavClient::~CardDavClient() {
    if (reply_ != nullptr) {
        // abort can emit finished; disconnecting first keeps it from reaching Finished while this
        // object is being destroyed.
        reply_->disconnect(this);
        reply_->abort();
        delete reply_;
    }
}

void CardDavClient::Start() {
    timer_.start();
    Refresh();
}

void CardDavClient::Refresh() {
    // A look still in flight makes a timer tick do nothing, so requests never overlap.
    if (reply_ != nullptr) return;
    // The configured address is checked on every look, and a refusal is reported through Fail like
    // any other problem.
    if (const auto refused = CardDavUrlProblem(urlText_)) {
        Fail(*refused);
        return;
    }
    Send(Step::Version, url_, 0);
}

bool CardDavClient::SameOrigin(const QUrl& url) const {
    return url.scheme().compare(url_.scheme(), Qt::CaseInsensitive) == 0 &&
           url.host().compare(url_.host(), Qt::CaseInsensitive) == 0 && PortOf(url) == PortOf(url_);
}

void CardDavClient::Send(Step step, const QUrl& url, int redirects) {
    QNetworkRequest request(url);
    // Redirects are looked at here: the credentials must not follow one to
    // another host.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // With Manual reuse, Qt does not add cached credentials of its own; only the header set below
    // is sent.
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setTransferTimeout(kTransferTimeoutMs);
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/xml; charset=utf-8");
    // Depth 0 asks about the collection alone; Depth 1 makes the REPORT cover its cards.
    request.setRawHeader("Depth", step == Step::Version ? "0" : "1");
    // On a followed redirect the header is added again only if the target passes SameOrigin.
    if (!authorization_.isEmpty() && SameOrigin(url)) request.setRawHeader("Authorization", authorization_);
    reply_ = network_.sendCustomRequest(request, step == Step::Version ? "PROPFIND" : "REPORT",
                                        step == Step::Version ? kVersionQuery : kCardsQuery);
    ++requestsSent_;
    QNetworkReply* reply = reply_;
    // The reply is aborted as soon as the bytes received pass kMaxVCardBytes, and marked so that
    // Finished can tell this abort apart from an unreachable server.
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        if (received > static_cast<qint64>(kMaxVCardBytes)) {
            reply->setProperty("tooLarge", true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this,
            [this, reply, step, redirects] { Finished(reply, step, redirects); });
}

void CardDavClient::Finished(QNetworkReply* reply, Step step, int redirects) {
    // Clearing reply_ first lets Send below start the next request; deleteLater keeps the reply
    // readable for the rest of this call.
    reply_ = nullptr;
    reply->deleteLater();
    const std::string host = ProgramText(url_.host());
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400) {
        // The raw header, as the parsed one drops a relative address.
        const QUrl location = QUrl::fromEncoded(reply->rawHeader("Location"), QUrl::StrictMode);
        const QUrl target = reply->url().resolved(location);
        if (location.isEmpty() || !target.isValid() || !SameOrigin(target)) {
            Fail("The address book server at " + host + " sent the request on to " +
                 ProgramText(target.toDisplayString()) + "; the user name and password are given only to " + host +
                 ", so set the CardDAV address to the address book's own address.");
        } else if (redirects >= kMaxRedirects) {
            Fail("The address book server at " + host + " sent the request on too many times.");
        } else {
            Send(step, target, redirects + 1);
        }
        return;
    }
    if (status == 401 || status == 403) {
        Fail("The address book server at " + host +
             " refused the user name or password; the contacts read before stay in use.");
        return;
    }
    // Checked before the cancel test below, since the size abort also ends in
    // OperationCanceledError.
    if (reply->property("tooLarge").toBool()) {
        // Shifting by 20 divides the byte limit by 1048576, dropping any remainder.
        Fail("The address book at " + urlText_ + " is larger than " + std::to_string(kMaxVCardBytes >> 20) +
             " MB and was not read; the contacts read before stay in use.");
        return;
    }
    if (status == 0 || reply->error() == QNetworkReply::OperationCanceledError) {
        Fail("The address book server at " + host + " cannot be reached (" + ProgramText(reply->errorString()) +
             "); the contacts read before stay in use.");
        return;
    }
    // 207 is the multi-status answer both PROPFIND and REPORT give; any other status is reported
    // with its reason phrase.
    if (status != 207) {
        Fail("The address book server at " + host + " answered " + std::to_string(status) + " " +
             ProgramText(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()) + " for " +
             urlText_ + "; the contacts read before stay in use.");
        return;
    }
    const auto answer = ReadCardDavReply(reply->readAll().toStdString());
    if (!answer) {
        Fail("The address book server at " + host +
             " sent an answer that is not an address book; the contacts read before stay in use.");
        return;
    }
    if (step == Step::Version) {
        // An empty version never matches, so a server that reports none is fetched in full on
        // every look.
        if (haveContacts_ && !answer->version.empty() && answer->version == version_) {
            Succeeded();
            return;
        }
        // The version is kept pending and committed only once the cards are read, so a failed
        // fetch never records a version the contacts do not match.
        pendingVersion_ = answer->version;
        // The cards are asked from the configured URL with a fresh redirect count, not from any
        // redirect target.
        Send(Step::Cards, url_, 0);
        return;
    }
    std::vector<VCardContact> contacts;
    // A single address-data element may hold several vCards; all of them are appended in order.
    for (const std::string& card : answer->cards) {
        auto more = ReadVCards(card);
        contacts.insert(contacts.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
    }
    contacts_ = std::move(contacts);
    version_ = pendingVersion_;
    haveContacts_ = true;
    Succeeded();
    emit contactsChanged();
}

void CardDavClient::Succeeded() { lastProblem_.clear(); }

void CardDavClient::Fail(const std::string& text) {
    // A repeated text is not emitted again until Succeeded clears lastProblem_.
    if (text == lastProblem_) return;
    lastProblem_ = text;
    emit problem(text);
}
