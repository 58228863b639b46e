// The publisher hands every event to every listener in order, whatever one
// of them does.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "app/main/calls/CallEventPublisher.h"

namespace {

CallEvent Event(CallEvent::Kind kind) {
    CallEvent event;
    event.kind = kind;
    return event;
}

TEST(CallEventPublisher, AFailingListenerStopsNeitherTheOthersNorTheCaller) {
    CallEventPublisher publisher;
    std::vector<std::string> heard;
    publisher.Add("first", [&](const CallEvent&) { heard.push_back("first"); });
    publisher.Add("throws", [&](const CallEvent&) -> void { throw std::runtime_error("broker gone"); });
    publisher.Add("throws anything", [&](const CallEvent&) -> void { throw 42; });
    publisher.Add("last", [&](const CallEvent&) { heard.push_back("last"); });

    const std::vector<std::string> failures = publisher.Publish(CallEvent{});
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(failures, (std::vector<std::string>{"broker gone", "throws anything failed"}));
}

// A listener that shows a window may take listeners away (a window that
// closes) or add them while the event is handed out.
TEST(CallEventPublisher, ListenersRemovedDuringAnEventGetNoMoreAndAddedOnesWaitForTheNext) {
    CallEventPublisher publisher;
    std::vector<std::string> heard;
    CallEventPublisher::ListenerId second = 0;
    publisher.Add("first", [&](const CallEvent& event) {
        heard.push_back("first");
        if (event.kind == CallEvent::Kind::Ring) {
            publisher.Remove(second);
            publisher.Add("added", [&](const CallEvent&) { heard.push_back("added"); });
        }
    });
    second = publisher.Add("second", [&](const CallEvent&) { heard.push_back("second"); });

    EXPECT_TRUE(publisher.Publish(Event(CallEvent::Kind::Ring)).empty());
    EXPECT_EQ(heard, (std::vector<std::string>{"first"}));
    heard.clear();
    EXPECT_TRUE(publisher.Publish(Event(CallEvent::Kind::Ended)).empty());
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "added"}));
    publisher.Remove(second);  // twice: nothing
    EXPECT_EQ(publisher.ListenerCount(), 2u);
}

// The program's listeners log their failures, each cause once, and never
// hand them to the handler.
TEST(CallEventPublisher, TheProgramsListenersLogEachCauseOnce) {
    CallEventPublisher publisher;
    std::vector<std::string> log;
    int calls = 0;
    publisher.Add("mqtt", ReportedOncePerCause(
                              "MQTT",
                              [&](const CallEvent&) {
                                  if (++calls != 3) throw std::runtime_error(calls < 3 ? "queue full" : "no memory");
                              },
                              [&](const std::string& text) { log.push_back(text); }));
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(publisher.Publish(CallEvent{}).empty());
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(log, (std::vector<std::string>{"MQTT could not be told of a call: queue full",
                                             "MQTT could not be told of a call: no memory"}));
}

}  // namespace
