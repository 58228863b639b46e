/*
 * Plays the unit's side of the line. Operator lines pass through Run and Execute, which turn each
 * command into Steps on steps_; bytes from the PC pass through Receive into the PcFrameReader and
 * on to OnPcFrame, which answers at once or holds answers in held_. Pump sends steps one at a
 * time, not while a sent frame waits in awaited_ for an ACK, NAK or its deadline, nor during a
 * sleep, and sends due held answers first. The caller must call Advance at NextDeadline for
 * time-outs and held answers to happen; bytes and log lines leave through hooks_.
 */
#include "tools/unitsim/UnitEngine.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace unitsim {

namespace {

// A visitor built from lambdas.
template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Known bits are named and any others shown together in hex; the digit is added unless it is
// NO_DIGIT.
std::string StatusMeaning(std::uint32_t word, std::uint8_t digit) {
    std::string text = "status";
    if (word & STATUS_OFF_HOOK) text += " off hook";
    if (word & STATUS_ON_HOOK) text += " on hook";
    if (word & STATUS_LINE_HELD) text += " line held by the unit";
    const std::uint32_t others = word & ~(STATUS_OFF_HOOK | STATUS_ON_HOOK | STATUS_LINE_HELD);
    if (others != 0) {
        char bits[24];
        std::snprintf(bits, sizeof bits, " bits 0x%x", others);
        text += bits;
    }
    if (digit != NO_DIGIT) text += " digit " + std::to_string(digit);
    return text;
}

std::string ClockMeaning(const Bytes& data) {
    // 0x03 0x00 0x01 0x00 hour minute month day second 0x00 0x00 0x00
    if (data.size() < 9) return "clock";
    char text[48];
    // Printed as day-month hour:minute:second from the indices above; shorter data gives just
    // "clock".
    std::snprintf(text, sizeof text, "clock %02u-%02u %02u:%02u:%02u", unsigned{data[7]},
                  unsigned{data[6]}, unsigned{data[4]}, unsigned{data[5]}, unsigned{data[8]});
    return text;
}

std::string DialMeaning(const Bytes& data) {
    // 0xB8 0x0B (the value 3000), then the number's characters.
    std::string text = "dial ";
    // Starts after the two value bytes; bytes outside printable ASCII show as '?'.
    for (std::size_t i = 2; i < data.size(); ++i) {
        const auto c = static_cast<char>(data[i]);
        text += c >= 0x20 && c < 0x7F ? c : '?';
    }
    return text;
}

}  // namespace

UnitEngine::UnitEngine(Hooks hooks) : hooks_(std::move(hooks)) {}

UnitEngine::RunResult UnitEngine::Run(std::string_view line, SimTime now) {
    auto parsed = ParseCommand(line);
    // A parse error queues nothing and returns its text.
    if (auto* error = std::get_if<ParseError>(&parsed)) return {Outcome::Error, std::move(error->text)};
    const auto& command = std::get<SimCommand>(parsed);
    // Quit queues nothing; ending is left to the caller.
    if (std::holds_alternative<QuitCommand>(command)) return {Outcome::Quit, {}};
    Execute(command, now);
    return {};
}

void UnitEngine::Execute(const SimCommand& command, SimTime now) {
    std::visit(Overloaded{
                   [](const NoCommand&) {},
                   [](const QuitCommand&) {},
                   [&](const RingCommand& c) {
                       const CallSetupMessage message = BuildCallSetupMessage(c.caller, hooks_.localTime());
                       if (message.cut) Note("number or name cut to fit one message");
                       const std::string caller = DescribeCaller(c.caller);
                       // The announcement awaits a reply, and its onSent starts the ringing when
                       // it is actually sent, at t, replacing any call still ringing.
                       Queue({ESC, MSG_CALLER_ID}, "caller id follows", true, false, [this, caller](SimTime t) {
                           if (ringing_) StopRinging("another call came");
                           ringing_ = Ringing{caller, t + kRingingLasts};
                           Note("call " + caller + " rings");
                       });
                       // The next two are marked as continuations, so SendHeldAnswer cannot slip a
                       // held answer between the three frames once the first has gone; each waits
                       // for the reply to the one before.
                       Queue(CallerIdFrame(message.bytes), "caller id " + DescribeCaller(c.caller), true, true);
                       Queue({CALLER_ID_TRAILER}, "end of caller id", true, true);
                   },
                   [&](const HookCommand& c) {
                       const std::uint32_t word = c.offHook ? STATUS_OFF_HOOK : STATUS_ON_HOOK;
                       std::function<void(SimTime)> onSent;
                       if (c.offHook) {
                           // Only lifting the handset stops a ringing call, and only once its
                           // status frame is sent.
                           onSent = [this](SimTime) {
                               if (ringing_) StopRinging("answered on the handset");
                           };
                       }
                       Queue(StatusFrame(word, NO_DIGIT), StatusMeaning(word, NO_DIGIT), true, false,
                             std::move(onSent));
                   },
                   [&](const DialCommand& c) {
                       for (char ch : c.digits) {
                           const std::uint8_t code = DigitCode(ch).value_or(NO_DIGIT);
                           // One status frame per digit, word 0, queued in order; a character
                           // without a code gets NO_DIGIT.
                           Queue(StatusFrame(0, code), StatusMeaning(0, code) + " (" + ch + ")");
                       }
                   },
                   [&](const CountsCommand& c) {
                       // From now on CurrentCounts returns these instead of the stored-call count.
                       counts_ = Counts{c.incoming, c.outgoing, c.lost};
                       Note("clock replies now report in " + std::to_string(c.incoming) + " out " +
                            std::to_string(c.outgoing) + " lost " + std::to_string(c.lost));
                   },
                   [&](const StoreCommand& c) {
                       const CallSetupMessage message = BuildCallSetupMessage(c.caller, hooks_.localTime());
                       if (message.cut) Note("number or name cut to fit one message");
                       // The message is built now, with the local time of the store command, not
                       // of the later fetch.
                       stored_.push_back({message.bytes, DescribeCaller(c.caller)});
                       Note("stored call " + stored_.back().description + " (" +
                            std::to_string(stored_.size()) + " stored)");
                   },
                   [&](const DelayStoredCommand& c) {
                       // Answers already held keep the due time they were given.
                       storedDelay_ = c.delay;
                       Note("answers to next stored call now wait " + std::to_string(c.delay.count()) + " ms");
                   },
                   [&](const RawCommand& c) { Queue(c.bytes, "raw", false); },
                   [&](const SleepCommand& c) {
                       // A step with no bytes is a pause; Pump tells them apart by that, which
                       // holds because raw never has empty bytes.
                       Step pause;
                       pause.pause = c.duration;
                       steps_.push_back(std::move(pause));
                   },
               },
               command);
    // Sends what can go now rather than waiting for the next Advance.
    Pump(now);
}

void UnitEngine::Receive(std::span<const std::uint8_t> bytes, SimTime now) {
    // Expiring first means an ACK that comes after its frame's deadline is not credited to that
    // frame.
    ExpireReplies(now);
    ExpireRinging(now);
    reader_.Feed(bytes, now, [&](const PcFrame& frame) { OnPcFrame(frame, now); });
    Pump(now);
}

void UnitEngine::Advance(SimTime now) {
    ExpireReplies(now);
    ExpireRinging(now);
    reader_.Expire(now, [&](const PcFrame& frame) { OnPcFrame(frame, now); });
    Pump(now);
}

// Held answers and a ringing call do not count as busy.
bool UnitEngine::Busy() const { return !steps_.empty() || !awaited_.empty() || sleepUntil_.has_value(); }

std::optional<SimTime> UnitEngine::NextDeadline() const {
    std::optional<SimTime> next = reader_.Deadline();
    auto consider = [&](SimTime t) {
        if (!next || t < *next) next = t;
    };
    if (!awaited_.empty()) consider(awaited_.front().deadline);
    if (sleepUntil_) consider(*sleepUntil_);
    // While a reply is awaited, its arrival or its deadline sends a held
    // answer that is already due; otherwise Pump has sent every due one.
    if (!held_.empty() && awaited_.empty()) consider(held_.front().due);
    if (ringing_) consider(ringing_->until);
    return next;
}

void UnitEngine::OnPcFrame(const PcFrame& frame, SimTime now) {
    switch (frame.kind) {
        case PcFrame::Kind::Ack:
        case PcFrame::Kind::Nak:
            OnReply(frame);
            break;
        case PcFrame::Kind::ShortCommand:
            OnShortCommand(frame, now);
            break;
        case PcFrame::Kind::LongCommand:
            OnLongCommand(frame, now);
            break;
        case PcFrame::Kind::Garbage:
            LogPc(frame.bytes, "garbage, ignored");
            break;
        case PcFrame::Kind::Incomplete:
            LogPc(frame.bytes, "incomplete frame, dropped");
            break;
    }
}

void UnitEngine::OnReply(const PcFrame& frame) {
    const char* word = frame.kind == PcFrame::Kind::Ack ? "ack" : "nak";
    if (awaited_.empty()) {
        LogPc(frame.bytes, std::string(word) + ", none awaited");
        return;
    }
    LogPc(frame.bytes, std::string(word) + " to " + awaited_.front().meaning);
    // Replies are matched to awaited frames oldest first; a NAK clears its frame like an ACK, and
    // nothing is resent.
    awaited_.pop_front();
}

void UnitEngine::OnShortCommand(const PcFrame& frame, SimTime now) {
    switch (frame.code) {
        case CMD_HANGUP:
            LogPc(frame.bytes, "hang up");
            Transmit({ACK}, "ack", false, now);
            ReleaseLine();
            break;
        case CMD_NEXT_CALL: {
            LogPc(frame.bytes, "next stored call");
            // The call is handed out now, whenever its answer goes.
            HeldAnswer answer{now + storedDelay_, {}, {}, {}, false};
            if (stored_.empty()) {
                // Nothing left: a stored call frame whose message has no
                // parameters, so the PC's request completes normally.
                answer.bytes = StoredCallFrame(EmptyCallSetupMessage());
                answer.meaning = "no stored call left";
            } else {
                answer.bytes = StoredCallFrame(stored_.front().message);
                answer.meaning = "stored call " + stored_.front().description;
                stored_.pop_front();
            }
            // Sent directly only with no delay and nothing held, so it cannot overtake earlier
            // held answers; this path does not wait for steps_ or awaited_.
            if (storedDelay_.count() == 0 && held_.empty()) {
                Transmit(answer.bytes, answer.meaning, true, now);
            } else {
                Note("answer held for " + std::to_string(storedDelay_.count()) + " ms: " + answer.meaning);
                held_.push_back(std::move(answer));
            }
            break;
        }
        default:
            LogPc(frame.bytes, "unknown command");
            Transmit({NAK}, "nak", false, now);
            break;
    }
}

void UnitEngine::OnLongCommand(const PcFrame& frame, SimTime now) {
    std::string meaning;
    switch (frame.code) {
        // The meaning is worked out before the checksum test so the log names even a damaged
        // command.
        case CMD_CLOCK: meaning = ClockMeaning(frame.data); break;
        case CMD_DIAL: meaning = DialMeaning(frame.data); break;
        default: meaning = "unknown command"; break;
    }
    if (!frame.checksumOk) {
        // A damaged command is not carried out; NAK tells the PC so.
        LogPc(frame.bytes, meaning + ", bad checksum");
        Transmit({NAK}, "nak", false, now);
        return;
    }
    LogPc(frame.bytes, meaning);
    switch (frame.code) {
        case CMD_CLOCK: {
            const Counts c = CurrentCounts();
            Transmit(ClockReply(c.incoming, c.outgoing, c.lost),
                     "clock reply: in " + std::to_string(c.incoming) + " out " + std::to_string(c.outgoing) +
                         " lost " + std::to_string(c.lost),
                     true, now);
            break;
        }
        case CMD_DIAL:
            Transmit({ACK}, "ack", false, now);
            // The ACK goes at once; the line itself is taken later by the held status frame
            // TakeLine adds.
            TakeLine(now);
            break;
        default:
            Transmit({NAK}, "nak", false, now);
            break;
    }
}

UnitEngine::Counts UnitEngine::CurrentCounts() const {
    if (counts_) return *counts_;
    // Until told otherwise the unit reports its stored calls as missed incoming.
    return {static_cast<std::uint8_t>(std::min<std::size_t>(stored_.size(), 0xFF)), 0, 0};
}

void UnitEngine::Transmit(const Bytes& bytes, const std::string& meaning, bool awaitReply, SimTime now) {
    LogUnit(bytes, meaning);
    hooks_.send(bytes);
    // The reply is due within kReplyWait of sending.
    if (awaitReply) awaited_.push_back({now + kReplyWait, meaning});
}

void UnitEngine::Queue(Bytes bytes, std::string meaning, bool awaitReply, bool continuation,
                       std::function<void(SimTime)> onSent) {
    steps_.push_back({std::move(bytes), std::move(meaning), awaitReply, std::chrono::milliseconds{0}, continuation,
                      std::move(onSent)});
}

bool UnitEngine::SendHeldAnswer(SimTime now) {
    // Waits for its due time, for no reply to be outstanding, and so as not to split a run of
    // continuation steps.
    if (held_.empty() || now < held_.front().due || !awaited_.empty()) return false;
    if (!steps_.empty() && steps_.front().continuation) return false;
    const HeldAnswer answer = std::move(held_.front());
    held_.pop_front();
    Transmit(answer.bytes, answer.meaning, true, now);
    // onSent is how TakeLine's status marks the line held when it actually goes.
    if (answer.onSent) answer.onSent(now);
    return true;
}

void UnitEngine::Pump(SimTime now) {
    for (;;) {
        // An operator's sleep holds back operator commands, not answers.
        if (SendHeldAnswer(now)) continue;
        if (sleepUntil_) {
            if (now < *sleepUntil_) return;
            sleepUntil_.reset();
        }
        // A step goes only when no reply at all is outstanding, including replies to answers sent
        // by OnShortCommand and OnLongCommand.
        if (!awaited_.empty() || steps_.empty()) return;
        Step step = std::move(steps_.front());
        steps_.pop_front();
        if (step.bytes.empty()) {
            // A pause of 0 sets sleepUntil_ to now and is cleared on the next pass.
            sleepUntil_ = now + step.pause;
        } else {
            Transmit(step.bytes, step.meaning, step.awaitReply, now);
            if (step.onSent) step.onSent(now);
        }
    }
}

void UnitEngine::ExpireReplies(SimTime now) {
    bool missed = false;
    // Several may lapse together; replyMissing, if set, is called once for all of them.
    while (!awaited_.empty() && now >= awaited_.front().deadline) {
        Note("no reply from the pc within 1 s to " + awaited_.front().meaning);
        awaited_.pop_front();
        missed = true;
    }
    if (missed && hooks_.replyMissing) hooks_.replyMissing();
}

std::optional<std::string> UnitEngine::RingingCall() const {
    if (!ringing_) return std::nullopt;
    return ringing_->caller;
}

void UnitEngine::ExpireRinging(SimTime now) {
    if (ringing_ && now >= ringing_->until) StopRinging("nobody answered within 30 s");
}

void UnitEngine::StopRinging(std::string_view why) {
    // Callers check ringing_ first; it must hold a call here.
    Note("call " + ringing_->caller + " stops ringing: " + std::string(why));
    ringing_.reset();
}

void UnitEngine::TakeLine(SimTime now) {
    // A take still held counts as holding the line, so a second dial only gets this note (its ACK
    // has gone already).
    const bool taking = std::any_of(held_.begin(), held_.end(), [](const HeldAnswer& a) { return a.takesLine; });
    if (lineHeld_ || taking) {
        Note("the unit holds the line already");
        return;
    }
    // Sent kLineTakeDelay after the dial, awaiting a reply, with takesLine set so ReleaseLine and
    // TakeLine can find it.
    HeldAnswer status{now + kLineTakeDelay, StatusFrame(STATUS_LINE_HELD, NO_DIGIT),
                      StatusMeaning(STATUS_LINE_HELD, NO_DIGIT), {}, true};
    status.onSent = [this](SimTime) {
        lineHeld_ = true;
        // The ringing caller, if any, is kept so the release can say the call is gone.
        callOnHeldLine_ = ringing_ ? ringing_->caller : std::string();
        Note("the unit takes the line");
        if (ringing_) StopRinging("the unit took the line");
    };
    // The held answers are in the order they fall due; the take joins them so.
    const auto at = std::upper_bound(held_.begin(), held_.end(), status.due,
                                     [](SimTime due, const HeldAnswer& a) { return due < a.due; });
    held_.insert(at, std::move(status));
}

void UnitEngine::ReleaseLine() {
    // A hang-up before the held status went cancels it, so the line is never marked held.
    const auto pending = std::find_if(held_.begin(), held_.end(), [](const HeldAnswer& a) { return a.takesLine; });
    if (pending != held_.end()) {
        held_.erase(pending);
        Note("the line is released before the unit took it");
    } else if (lineHeld_) {
        lineHeld_ = false;
        Note(callOnHeldLine_.empty() ? std::string("the unit releases the line")
                                     : "the unit releases the line; call " + callOnHeldLine_ + " is gone");
        callOnHeldLine_.clear();
    } else {
        Note("the unit does not hold the line");
    }
}

// The prefixes pc>unit, unit>pc and unitsim: tell the direction or source of each log line.
void UnitEngine::LogPc(std::span<const std::uint8_t> bytes, std::string_view meaning) {
    hooks_.log("pc>unit " + Hex(bytes) + "  " + std::string(meaning));
}

void UnitEngine::LogUnit(std::span<const std::uint8_t> bytes, std::string_view meaning) {
    hooks_.log("unit>pc " + Hex(bytes) + "  " + std::string(meaning));
}

void UnitEngine::Note(std::string_view text) { hooks_.log("unitsim: " + std::string(text)); }

}  // namespace unitsim
