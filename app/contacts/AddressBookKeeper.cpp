/*
 * Owns the current AddressBooks and rebuilds them only when the contact or number settings differ
 * from those last applied. It passes each new index to the IndexSink, and null when no book is
 * set. It keeps a state line that an optional StateSink hears of at every change.
 */
#include "app/contacts/AddressBookKeeper.h"

#include "app/contacts/AddressBooks.h"

namespace {

constexpr const char* kNoBook = "No address book is set.";

}  // namespace

AddressBookKeeper::AddressBookKeeper(IndexSink index, QObject* parent)
    : QObject(parent), index_(std::move(index)), stateText_(kNoBook) {}

AddressBookKeeper::~AddressBookKeeper() = default;

void AddressBookKeeper::Apply(const ContactSettings& contacts, const NumberSettings& numbers) {
    // applied_ makes the very first call go through even when the settings equal the
    // default-constructed ones.
    if (applied_ && contacts == contacts_ && numbers == numbers_) return;
    applied_ = true;
    contacts_ = contacts;
    numbers_ = numbers;
    // Destroying the old books also breaks their signal connections, so the lambdas below never
    // run for books that are gone.
    books_.reset();
    if (contacts.vcardFile.empty() && contacts.cardDavUrl.empty()) {
        // A null index tells the sink there is no address book at all.
        index_(nullptr);
        SetState(kNoBook, false);
        return;
    }
    books_ = std::make_unique<AddressBooks>(contacts, numbers);
    AddressBooks* books = books_.get();
    // The raw books pointer stays valid inside the lambda because the connection dies with the
    // books, which books_ owns.
    connect(books, &AddressBooks::changed, this, [this, books] {
        const std::shared_ptr<const ContactIndex> index = books->Index();
        index_(index);
        SetState("The address books know " + std::to_string(index->NumberCount()) + " numbers.", false);
    });
    connect(books, &AddressBooks::problem, this, [this](const std::string& text) { SetState(text, true); });
    // Until the books are read, calls are named as without them.
    index_(books->Index());
    // The sink gets the new books' empty index at once, so an index built for the old settings or
    // country is dropped right away.
    SetState("Reading the address books\x85", false);  // Windows-1252 ellipsis
    books->Start();
}

void AddressBookKeeper::SetState(std::string text, bool problem) {
    stateText_ = std::move(text);
    // The text is stored even without a sink, so StateText gives the last state to anyone who asks
    // later.
    if (state_) state_(stateText_, problem);
}
