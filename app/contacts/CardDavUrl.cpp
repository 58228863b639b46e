/*
 * Checks an address-book URL before it is used: it must parse strictly as an http or https address
 * with a host, and http is refused unless the host is this computer. A refusal comes back as a
 * sentence quoting the URL; an acceptable URL gives nothing.
 */
#include "app/contacts/CardDavUrl.h"

#include <QHostAddress>
#include <QUrl>

#include "platform/objectmodel/Cp1252.h"

std::optional<std::string> CardDavUrlProblem(std::string_view url) {
    const QUrl parsed(QString::fromStdString(automation::Cp1252ToUtf8(url)), QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || parsed.host().isEmpty() || (scheme != "https" && scheme != "http")) {
        return "The CardDAV address \"" + std::string(url) +
               "\" is not a web address; write the address book's https:// address.";
    }
    if (scheme == "http") {
        const QHostAddress address(parsed.host());
        const bool loopback = parsed.host().compare("localhost", Qt::CaseInsensitive) == 0 ||
                              (!address.isNull() && address.isLoopback());
        if (!loopback) {
            return "The CardDAV address \"" + std::string(url) +
                   "\" uses http://, which would send the password across the network unencrypted; "
                   "use https:// (http:// is accepted only for a server on this computer).";
        }
    }
    return std::nullopt;
}
