#pragma once
// The user's address books together: the .vcf file or folder (looked at
// every kVCardPollInterval) and the CardDAV book (every cardDavMinutes),
// merged into one index that names a call's number. Runs on its owner's
// event loop; a look-up only reads the index built at the last change and
// never waits for a file or the server.

#include <QObject>
#include <QTimer>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/contacts/ContactIndex.h"
#include "app/contacts/ContactSettings.h"
#include "app/numbers/NumberSettings.h"

class CardDavClient;
class VCardFileSource;

class AddressBooks : public QObject {
    Q_OBJECT

public:
    // Nothing is read before Start(). A setting left empty is not used.
    AddressBooks(const ContactSettings& contacts, const NumberSettings& numbers, QObject* parent = nullptr);
    ~AddressBooks() override;

    // Reads the file now and starts both looks.
    void Start();

    // The contact with this number: the file's first, then the CardDAV
    // book's; nothing when neither has it.
    std::optional<ContactName> Find(std::string_view number) const { return index_->Find(number); }
    // The index as it is now; it stays valid (and unchanged) for as long as
    // it is held, also on another thread.
    std::shared_ptr<const ContactIndex> Index() const { return index_; }

signals:
    // The index was built anew.
    void changed();
    // A sentence for the user (Windows-1252), once per problem of a book.
    void problem(const std::string& text);

private:
    void PollFile();
    void Rebuild();

    NumberForms forms_;
    std::unique_ptr<VCardFileSource> file_;
    std::unique_ptr<CardDavClient> cardDav_;
    QTimer fileTimer_;
    std::shared_ptr<const ContactIndex> index_;
};
