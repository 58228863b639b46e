#pragma once
// The screen the call handler asks about each incoming call, over the allow
// and block lists: a call the lists refuse has its line taken at once (a
// dial without digits) and released about two seconds later, once. When the
// link does not take the dial, the call rings like any other.
//
// No clock and no control of its own: the line and a one-shot timer come in
// as functions, so the program hands in the control and a Qt timer and a
// test hands in a recording fake.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/blocking/BlockingSettings.h"
#include "app/blocking/CallBlocking.h"
#include "app/main/calls/CallScreen.h"

// The line as the screen sees it.
struct ScreenedLine {
    // The handset is off hook, the unit holds the line or a dial goes on.
    std::function<bool()> inUse;
    // Takes the line (the control's Dial with no digits); false when the
    // link did not take the command.
    std::function<bool()> take;
    // Releases it (the control's Hangup, which tries until acknowledged).
    std::function<void()> release;
    // Runs `action` once after `milliseconds` on this thread.
    std::function<void(std::uint32_t milliseconds, std::function<void()> action)> after;
};

class BlockingCallScreen final : public CallScreen {
public:
    static constexpr std::uint32_t kReleaseAfterMs = 2000;

    // `phoneBookNames`: a phone-book entry (or a contact) has the number.
    BlockingCallScreen(const CallBlocking& lists, std::function<BlockingSettings()> settings,
                       std::function<bool(const std::string& number)> phoneBookNames, ScreenedLine line);

    Decision Screen(const std::string& number, const std::string& name) override;

    // Between taking the line for a refused call and releasing it.
    bool Holding() const { return holding_; }
    // Releases a line it holds now instead of at the timer (the link is
    // about to go); the timer then does nothing.
    void ReleaseNow() { Release(); }

private:
    void Release();

    const CallBlocking& lists_;
    std::function<BlockingSettings()> settings_;
    std::function<bool(const std::string&)> phoneBookNames_;
    ScreenedLine line_;
    bool holding_ = false;
    // A release timer that outlives the screen finds it gone and does nothing.
    std::shared_ptr<BlockingCallScreen*> self_ = std::make_shared<BlockingCallScreen*>(this);
};
