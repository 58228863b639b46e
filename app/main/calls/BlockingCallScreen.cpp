#include "app/main/calls/BlockingCallScreen.h"

#include <utility>

BlockingCallScreen::BlockingCallScreen(const CallBlocking& lists, std::function<BlockingSettings()> settings,
                                       std::function<bool(const std::string& number)> phoneBookNames,
                                       ScreenedLine line)
    : lists_(lists),
      settings_(std::move(settings)),
      phoneBookNames_(std::move(phoneBookNames)),
      line_(std::move(line)) {}

CallScreen::Decision BlockingCallScreen::Screen(const std::string& number, const std::string& /*name*/) {
    const BlockingSettings settings = settings_ ? settings_() : BlockingSettings{};
    // A line this screen holds for an earlier call is in use as well: a
    // second call is never dropped on top of it.
    const bool lineInUse = holding_ || (line_.inUse && line_.inUse());
    // A name only ever lets a call ring, so the book (a search of every
    // entry) is asked only about a call the rest would refuse.
    Screening screening = lists_.Screen(number, lineInUse, false, false, settings);
    if (screening.verdict == ScreeningVerdict::Block && phoneBookNames_ && phoneBookNames_(number))
        screening = lists_.Screen(number, lineInUse, true, false, settings);
    if (screening.verdict != ScreeningVerdict::Block) return {};
    // Nothing is refused unless the line could be taken: the call then rings.
    if (!line_.take || !line_.take()) return {};
    holding_ = true;
    if (line_.after) {
        line_.after(kReleaseAfterMs, [self = std::weak_ptr<BlockingCallScreen*>(self_)] {
            if (const auto screen = self.lock()) (*screen)->Release();
        });
    } else {
        Release();
    }
    return {Verdict::Block, screening.label};
}

// Once per refused call: the timer runs it once.
void BlockingCallScreen::Release() {
    if (!holding_) return;
    holding_ = false;
    if (line_.release) line_.release();
}
