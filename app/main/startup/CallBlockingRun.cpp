#include "app/main/startup/CallBlockingRun.h"

#include <cstdio>
#include <utility>

#include "app/blocking/NumberDigits.h"
#include "app/main/calls/BlockingCallScreen.h"
#include "app/main/startup/ProgramData.h"
#include "platform/objectmodel/HookEvents.h"

namespace {

constexpr int kListLookMs = 1000;
// HangupAnswered: the unit acknowledged the hang-up.
constexpr std::int16_t kHangupAcknowledged = 0;

}  // namespace

CallBlockingRun::CallBlockingRun(ProgramData& data, LineCommands line, QObject* parent)
    : QObject(parent), data_(data) {
    ScreenedLine screened;
    screened.inUse = [this] { return data_.Line().InUse(); };
    screened.take = std::move(line.take);
    screened.release = std::move(line.release);
    screened.after = [this](std::uint32_t milliseconds, std::function<void()> action) {
        QTimer::singleShot(static_cast<int>(milliseconds), this, std::move(action));
    };
    screen_ = std::make_unique<BlockingCallScreen>(
        data_.Blocking(), [this] { return data_.BlockingSwitches(); },
        [this](const std::string& number) { return PhoneBookNames(number); }, std::move(screened));
    data_.SetCallScreen(screen_.get());

    // The lists as they are now, then each second.
    data_.Blocking().Poll();
    poll_.setInterval(kListLookMs);
    connect(&poll_, &QTimer::timeout, this, [this] { data_.Blocking().Poll(); });
    poll_.start();
}

CallBlockingRun::~CallBlockingRun() {
    data_.SetCallScreen(nullptr);
    (void)ReleaseHeldLine();
}

bool CallBlockingRun::ReleaseHeldLine() {
    if (!screen_->Holding()) return false;
    screen_->ReleaseNow();
    releasePending_ = true;
    return true;
}

void CallBlockingRun::UnitEvent(std::int16_t code) {
    if (code == HOOK_EVENT_LINE_HELD) data_.Line().SetUnitHolds(true);
}

void CallBlockingRun::HangupAnswered(std::int16_t answer) {
    releasePending_ = false;
    if (answer == kHangupAcknowledged) {
        data_.Line().SetUnitHolds(false);
        return;
    }
    // The line may still be held: it stays in use, so no call is refused
    // and nothing is dialled over it, and the user hears why.
    std::fprintf(stderr,
                 "BrisaRinglore: the unit did not acknowledge the hang-up (answer %d); the line may still be "
                 "held by the unit.\n",
                 static_cast<int>(answer));
}

// A call the phone book or an address book names always rings: the
// book's own look-up (the same text, or with a country the same telephone
// number, then the contacts), or an entry with the same digits.
bool CallBlockingRun::PhoneBookNames(const std::string& number) const {
    if (data_.Names().Incoming(number)) return true;
    const std::optional<std::string> digits = DigitsOfNumber(number);
    if (!digits) return false;
    const PhoneBookTable& book = data_.PhoneBook().Table();
    for (std::size_t row = 1; row <= book.EntryCount(); ++row)
        if (DigitsOfNumber(book.CellOrEmpty(PHONE_BOOK_NUMBER, row)) == digits) return true;
    return false;
}
