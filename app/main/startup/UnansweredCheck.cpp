/*
 * Re-arms one single-shot timer from the handler's unanswered deadline after each call event and
 * after each firing; the check itself runs through the guard.
 */
#include "app/main/startup/UnansweredCheck.h"

#include <algorithm>
#include <utility>

UnansweredCheck::UnansweredCheck(CallHandler& handler, CallClock& clock,
                                 std::function<void(const std::function<void()>&)> guard, QObject* parent)
    : QObject(parent), handler_(handler), clock_(clock), guard_(std::move(guard)) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] {
        guard_([this] { handler_.CheckUnanswered(); });
        // Armed again after the check, so a later deadline is followed even when no new event
        // comes.
        Arm();
    });
}

void UnansweredCheck::CallEventMade(const CallEvent&) { Arm(); }

void UnansweredCheck::Arm() {
    const std::optional<std::int64_t> deadline = handler_.UnansweredDeadline();
    if (!deadline) {
        timer_.stop();
        return;
    }
    const std::int64_t left = *deadline - clock_.Now().steadyMilliseconds;
    // A past deadline fires at once: deadline 5000 at now 6000 gives 0. No wait exceeds
    // kUnansweredMilliseconds.
    timer_.start(static_cast<int>(std::clamp<std::int64_t>(left, 0, kUnansweredMilliseconds)));
}
