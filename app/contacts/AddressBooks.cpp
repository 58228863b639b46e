/*
 * Merges a vCard file source and a CardDAV client into one shared, immutable ContactIndex. The
 * file is polled on a timer and CardDAV reports its own changes. Each change builds a whole new
 * index and swaps the shared pointer, so holders of an older index keep it unchanged. The
 * constructor only wires things up, and Start begins reading.
 */
#include "app/contacts/AddressBooks.h"

#include "app/contacts/CardDavClient.h"
#include "app/contacts/VCardFileSource.h"

AddressBooks::AddressBooks(const ContactSettings& contacts, const NumberSettings& numbers, QObject* parent)
    : QObject(parent), forms_(numbers.country), index_(std::make_shared<const ContactIndex>(forms_)) {
    if (!contacts.vcardFile.empty()) {
        file_ = std::make_unique<VCardFileSource>(contacts.vcardFile);
        // The poll timer is set up only when a file is configured, and started only by Start.
        fileTimer_.setInterval(kVCardPollInterval);
        connect(&fileTimer_, &QTimer::timeout, this, &AddressBooks::PollFile);
    }
    if (!contacts.cardDavUrl.empty()) {
        cardDav_ = std::make_unique<CardDavClient>(contacts);
        connect(cardDav_.get(), &CardDavClient::contactsChanged, this, &AddressBooks::Rebuild);
        connect(cardDav_.get(), &CardDavClient::problem, this, &AddressBooks::problem);
    }
}

AddressBooks::~AddressBooks() = default;

void AddressBooks::Start() {
    if (file_) {
        // The file is read once right away rather than waiting one interval for the first tick.
        PollFile();
        fileTimer_.start();
    }
    if (cardDav_) cardDav_->Start();
}

void AddressBooks::PollFile() {
    const bool changedNow = file_->Refresh();
    if (const auto text = file_->TakeProblem()) emit problem(*text);
    // The index is rebuilt only when the file actually changed, but a problem is reported either
    // way.
    if (changedNow) Rebuild();
}

void AddressBooks::Rebuild() {
    auto index = std::make_shared<ContactIndex>(forms_);
    // The file's contacts are added before the CardDAV book's.
    if (file_) index->Add(file_->Contacts());
    if (cardDav_) index->Add(cardDav_->Contacts());
    // The old index is replaced rather than changed, so a reader on another thread holding it is
    // not disturbed.
    index_ = std::move(index);
    emit changed();
}
