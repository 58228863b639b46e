#pragma once
#include <QObject>
#include <QTimer>

#include "app/main/calls/CallClock.h"
#include "app/main/calls/CallEvent.h"
#include "app/main/calls/CallHandler.h"

// The timer that ends a call ringing without an off hook as missed once its
// time is up: set again after every call event from the handler's deadline,
// it asks the handler to check when it fires.
class UnansweredCheck : public QObject {
public:
    // `handler` and `clock` outlive this object. `guard` runs the handler's
    // check and shows what it throws.
    UnansweredCheck(CallHandler& handler, CallClock& clock, std::function<void(const std::function<void()>&)> guard,
                    QObject* parent = nullptr);

    // A call event was told: the timer follows the handler's deadline.
    void CallEventMade(const CallEvent& event);
    const QTimer& Timer() const { return timer_; }

private:
    void Arm();

    CallHandler& handler_;
    CallClock& clock_;
    std::function<void(const std::function<void()>&)> guard_;
    QTimer timer_;
};
