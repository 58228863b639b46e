#pragma once
// Keeps the user's address books as the settings say: made anew when a
// setting of theirs changes (a new country changes every number's key), none
// while no book is set. Each index they build is handed to the sink, so
// whoever names calls always holds the last good one; a state line says how
// many numbers the books know, or their last problem.
#include <QObject>
#include <functional>
#include <memory>
#include <string>

#include "app/contacts/ContactIndex.h"
#include "app/contacts/ContactSettings.h"
#include "app/numbers/NumberSettings.h"

class AddressBooks;

class AddressBookKeeper : public QObject {
public:
    // Null: no address book.
    using IndexSink = std::function<void(std::shared_ptr<const ContactIndex>)>;
    // The state line's text; `problem` when it reports one.
    using StateSink = std::function<void(const std::string& text, bool problem)>;

    explicit AddressBookKeeper(IndexSink index, QObject* parent = nullptr);
    ~AddressBookKeeper() override;

    void OnState(StateSink state) { state_ = std::move(state); }
    const std::string& StateText() const { return stateText_; }

    // Nothing happens when the settings are the ones in use.
    void Apply(const ContactSettings& contacts, const NumberSettings& numbers);

private:
    void SetState(std::string text, bool problem);

    IndexSink index_;
    StateSink state_;
    std::string stateText_;
    bool applied_ = false;
    ContactSettings contacts_;
    NumberSettings numbers_;
    std::unique_ptr<AddressBooks> books_;
};
