#pragma once
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/main/calls/CallEvent.h"

// Hands each call event to every listener, in the order they were added.
// The call handler publishes; the listeners (the windows, the page, MQTT,
// notifications) are added at start by whoever owns them. Adding or removing
// a listener changes nothing for the others or for the handler.
//
// A listener that throws stops neither the other listeners nor the caller:
// Publish returns what each one that failed said, for the caller to report.
// Listeners should not wait: the handler's next event waits for them.
// Not thread-safe: used on the user-interface thread only.
class CallEventPublisher {
public:
    using Listener = std::function<void(const CallEvent&)>;
    using ListenerId = std::size_t;

    // `name` says what the listener feeds, for a failure that has no text.
    ListenerId Add(std::string name, Listener listener);
    // A listener removed while an event is being handed out gets no later
    // event, that one included if it has not had it yet.
    void Remove(ListenerId id);

    // What each listener that failed threw, in order.
    [[nodiscard]] std::vector<std::string> Publish(const CallEvent& event);

    std::size_t ListenerCount() const { return listeners_.size(); }

private:
    struct Entry {
        ListenerId id = 0;
        std::string name;
        Listener listener;
        bool removed = false;
    };

    std::vector<std::shared_ptr<Entry>> listeners_;
    ListenerId nextId_ = 1;
};

// The program's own listeners: what `listener` throws goes to `log` as
// "<name> could not be told of a call: <what>", once for each text, and never
// on to the handler (whose reports are message boxes). The default log is
// standard error.
CallEventPublisher::Listener ReportedOncePerCause(std::string name, CallEventPublisher::Listener listener,
                                                  std::function<void(const std::string&)> log = {});
