#pragma once
// Dialling a number for the user (from a list, or a remote command): the
// unit takes the line and dials the number's digits; the user then lifts the
// handset and the program hangs up, so the handset has the call. Without an
// off hook the program hangs up after kHandsetWaitMs anyway: the line is
// never left held. The call is recorded as an outgoing call once the unit
// acknowledges the dial, as if its digits had been dialled on the handset.
//
// No clock and no control of its own: the line, the unit and a one-shot
// timer come in as functions, so the program hands in the control and a Qt
// timer and a test hands in a recording fake. Everything runs on one thread
// (the user-interface thread).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The unit and the line as the dialler sees them. Every member may be left
// empty: an empty question answers "no", an empty action does nothing.
struct DiallerLine {
    // The unit answers on its port.
    std::function<bool()> connected;
    // An incoming call rings.
    std::function<bool()> ringing;
    // The handset is off hook, the unit holds the line or a dial goes on.
    std::function<bool()> inUse;
    // The control's Dial: 0 when the link took the command, else its code.
    std::function<std::int32_t(const std::string& digits)> dial;
    // The control's Hangup (which tries until the unit acknowledges it).
    std::function<void()> hangup;
    // The program's own dial starts (true) or is over (false).
    std::function<void(bool dialling)> dialling;
    // Runs `action` once after `milliseconds` on this thread.
    std::function<void(std::uint32_t milliseconds, std::function<void()> action)> after;
    // The unit dials `digits`: they are recorded like digits dialled on the
    // handset (an outgoing row).
    std::function<void(const std::string& digits)> dialled;
    // The recorded call ended without the handset ever taking it.
    std::function<void()> untaken;
    // A dial that went out and then failed, in a sentence (the unit refused
    // it or never answered).
    std::function<void(const std::string& text)> report;
    // The national form of a number written in international form, as digits
    // ("+44 1632 960444" gives 01632960444); nothing for another country's.
    std::function<std::optional<std::string>(std::string_view number)> national;
};

class ProgramDialler {
public:
    static constexpr std::uint32_t kHandsetWaitMs = 60'000;

    explicit ProgramDialler(DiallerLine line);

    // Dials `number` (a list's number cell, or plain digits): nothing when the
    // dial went to the unit, else the sentence that says why not. Refused
    // when no digit remains, when the unit is not connected, while a call
    // rings, while the line is in use and while a dial of this program's
    // goes on.
    std::optional<std::string> Dial(const std::string& number);

    // The unit's answer to a dial (the control's DialAnswered): 0
    // acknowledged, 1 refused, 2 no answer. Answers while no dial of this
    // program's awaits one (a dial of the call screen's) are not for it.
    void DialAnswered(std::int16_t answer);
    // A status event of the control; an off hook hands the call over to the
    // handset.
    void HookEvent(std::int16_t code);
    // The end of a hang-up's tries (the control's HangupAnswered). One the
    // unit acknowledged while this program dials came from elsewhere (a
    // remote "Hang up"): the line is free again and the dial is over.
    void HangupAnswered(std::int16_t answer);

    // The program ends: a dial of its own that still holds the line is hung
    // up now (its timer goes with the program).
    void LetGo();

    // From the sent dial until the program hangs up.
    bool Dialling() const { return state_ != State::Idle; }
    // What the unit was last asked to dial (digits only).
    const std::string& Digits() const { return digits_; }

    // The digits `number` dials: the national form of a number written with
    // '+' where the line knows it, else its digits (a bracketed prefix in
    // front); empty for a number with '+' of another country and for a
    // number without digits.
    std::string DigitsOf(const std::string& number) const;

private:
    enum class State { Idle, AwaitingAnswer, AwaitingHandset };

    // Hangs up and ends this dial; `untaken`: the recorded call ends too.
    void HangUp(bool untaken);
    void End();

    DiallerLine line_;
    State state_ = State::Idle;
    std::string digits_;
    bool recorded_ = false;
    // Which dial a timer belongs to: a timer of an earlier dial does nothing.
    std::uint64_t dialNumber_ = 0;
    // A timer that outlives the dialler finds it gone and does nothing.
    std::shared_ptr<ProgramDialler*> self_ = std::make_shared<ProgramDialler*>(this);
};
