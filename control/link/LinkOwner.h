#pragma once
#include <cstdint>
#include <functional>

#include "control/link/DeviceNotice.h"

// What the device link needs of the window that owns it: a message queue that
// any thread may post to, and one-shot timers that call back on the owner's
// (user-interface) thread and can be cancelled from any thread.
class LinkOwner {
public:
    // Carries whatever object it acts on; it is handed its own timer's id.
    using TimerCallback = std::function<void(std::uint32_t timerId)>;

    virtual ~LinkOwner() = default;

    // Queues message with the notice and the payload length. On true the
    // notice belongs to the receiver; on false nothing was queued and the
    // caller still owns it.
    virtual bool PostDeviceMessage(std::uint32_t message, DeviceNotice* notice,
                                   std::uint32_t length) = 0;

    // Arms a one-shot timer; its callback runs once on the owner's thread.
    // Returns the timer's id (never 0), or 0 when no timer could be made.
    virtual std::uint32_t SetTimer(std::uint32_t milliseconds, TimerCallback callback) = 0;

    // Arms a one-shot timer that runs `action` once on the owner's thread;
    // callable from any thread. Ids as for SetTimer, cancelled by KillTimer.
    virtual std::uint32_t SetTimerAction(std::uint32_t milliseconds, std::function<void()> action) = 0;

    // Cancels an armed timer. Callable from any thread. False when the id
    // names no armed timer (already fired or cancelled).
    virtual bool KillTimer(std::uint32_t timerId) = 0;
};
