/*
 * Reads a WebDAV multistatus answer into the cards it holds and a version string. The root must be
 * a DAV: multistatus, and malformed XML yields nothing. Every CardDAV address-data becomes one
 * card text, in document order. The version joins the CalendarServer ctag, the sync token and the
 * first ETag with newlines, and stays empty when all three are.
 */
#include "app/contacts/CardDavReply.h"

#include <QXmlStreamReader>

namespace {

constexpr auto kDav = u"DAV:";
constexpr auto kCardDav = u"urn:ietf:params:xml:ns:carddav";
constexpr auto kCalendarServer = u"http://calendarserver.org/ns/";

}  // namespace

std::optional<CardDavReply> ReadCardDavReply(const std::string& xml) {
    QXmlStreamReader reader(QByteArray::fromStdString(xml));
    if (!reader.readNextStartElement() || reader.namespaceUri() != kDav || reader.name() != u"multistatus") {
        return std::nullopt;
    }
    CardDavReply reply;
    std::string ctag;
    std::string syncToken;
    std::string etag;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement()) continue;
        const auto ns = reader.namespaceUri();
        const auto name = reader.name();
        // readElementText moves the reader past the element's end, so its text is not visited
        // again.
        if (ns == kCardDav && name == u"address-data") {
            reply.cards.push_back(reader.readElementText().toStdString());
        } else if (ns == kCalendarServer && name == u"getctag") {
            // A ctag or sync token seen more than once keeps the last value.
            ctag = reader.readElementText().toStdString();
        } else if (ns == kDav && name == u"sync-token") {
            syncToken = reader.readElementText().toStdString();
        } else if (ns == kDav && name == u"getetag" && etag.empty()) {
            etag = reader.readElementText().toStdString();
        }
    }
    if (reader.hasError()) return std::nullopt;
    if (!ctag.empty() || !syncToken.empty() || !etag.empty()) {
        // For a ctag of "7", no sync token and an ETag of "x", the version is "7\n\nx"; the empty
        // middle field keeps the three positions apart.
        reply.version = ctag + '\n' + syncToken + '\n' + etag;
    }
    return reply;
}
