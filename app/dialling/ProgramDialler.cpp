#include "app/dialling/ProgramDialler.h"

#include <utility>

#include "app/dialling/DialDigits.h"
#include "platform/objectmodel/HookEvents.h"

namespace {

// The control's Dial results that are not 0.
constexpr std::int32_t kDialNotConnected = 1;
constexpr std::int32_t kDialTooLong = 3;
// The unit's answers.
constexpr std::int16_t kAnswerAcknowledged = 0;
constexpr std::int16_t kAnswerRefused = 1;

bool Ask(const std::function<bool()>& question) { return question && question(); }

std::string NotTaken(std::int32_t result) {
    if (result == kDialNotConnected) return "The unit is not connected.";
    if (result == kDialTooLong) return "The number is too long for the unit to dial.";
    return "The unit is busy; try again in a moment.";
}

}  // namespace

ProgramDialler::ProgramDialler(DiallerLine line) : line_(std::move(line)) {}

std::string ProgramDialler::DigitsOf(const std::string& number) const {
    if (!WrittenWithPlus(number)) return DialDigits(number);
    // "+44 1632 960444" dialled as 441632960444 would reach another number:
    // only the national form of one of this country's numbers is dialled.
    if (line_.national) {
        if (const auto national = line_.national(number)) return DialDigits(*national);
    }
    return {};
}

std::optional<std::string> ProgramDialler::Dial(const std::string& number) {
    const std::string digits = DigitsOf(number);
    if (digits.empty()) {
        if (WrittenWithPlus(number) && !DialDigits(number).empty())
            return "This number belongs to another country: dial it on the handset.";
        return "There is no number to dial.";
    }
    if (!Ask(line_.connected)) return "The unit is not connected.";
    if (Ask(line_.ringing)) return "A call is ringing.";
    if (Dialling() || Ask(line_.inUse)) return "The line is in use.";
    if (!line_.dial) return "The unit is not connected.";

    const std::int32_t result = line_.dial(digits);
    if (result != 0) return NotTaken(result);

    state_ = State::AwaitingAnswer;
    digits_ = digits;
    recorded_ = false;
    const std::uint64_t thisDial = ++dialNumber_;
    if (line_.dialling) line_.dialling(true);
    if (line_.after) {
        line_.after(kHandsetWaitMs, [self = std::weak_ptr<ProgramDialler*>(self_), thisDial] {
            const auto dialler = self.lock();
            if (!dialler) return;
            ProgramDialler& d = **dialler;
            if (d.Dialling() && d.dialNumber_ == thisDial) d.HangUp(true);
        });
    }
    return std::nullopt;
}

void ProgramDialler::DialAnswered(std::int16_t answer) {
    if (state_ != State::AwaitingAnswer) return;
    if (answer == kAnswerAcknowledged) {
        state_ = State::AwaitingHandset;
        recorded_ = true;
        if (line_.dialled) line_.dialled(digits_);
        return;
    }
    const std::string digits = digits_;
    if (answer == kAnswerRefused) {
        // The unit did not take the line: there is nothing to hang up.
        End();
        if (line_.report) line_.report("The unit refused to dial " + digits + ".");
        return;
    }
    // Without an answer the unit may still have taken the line.
    HangUp(false);
    if (line_.report) line_.report("The unit did not answer the dial of " + digits + ".");
}

void ProgramDialler::HookEvent(std::int16_t code) {
    if (code != HOOK_EVENT_OFF_HOOK || !Dialling()) return;
    // The handset has the call now; the unit lets go of the line.
    HangUp(false);
}

void ProgramDialler::HangupAnswered(std::int16_t answer) {
    // The dialler's own hang-ups end its dial before they go out.
    if (answer != kAnswerAcknowledged || !Dialling()) return;
    const bool endRecorded = recorded_;
    End();
    if (endRecorded && line_.untaken) line_.untaken();
}

void ProgramDialler::LetGo() {
    if (Dialling()) HangUp(false);
}

void ProgramDialler::HangUp(bool untaken) {
    const bool endRecorded = untaken && recorded_;
    End();
    if (line_.hangup) line_.hangup();
    if (endRecorded && line_.untaken) line_.untaken();
}

void ProgramDialler::End() {
    state_ = State::Idle;
    recorded_ = false;
    if (line_.dialling) line_.dialling(false);
}
