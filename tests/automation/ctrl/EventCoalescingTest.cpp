// The control's queue leaves out a status event equal to the one still
// waiting before it, and nothing else: sequences of posted messages and what
// the host is handed when it dispatches.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "control/automation/ControlWindow.h"

namespace {

// A message as the link posts it: its payload copied with a terminator.
void Post(ControlWindow& window, std::uint32_t message, std::int32_t code, const std::string& payload) {
    auto* notice = static_cast<DeviceNotice*>(std::malloc(sizeof(DeviceNotice)));
    auto* copy = static_cast<char*>(std::malloc(payload.size() + 1));
    std::memcpy(copy, payload.c_str(), payload.size() + 1);
    *notice = DeviceNotice{code, copy, 0};
    ASSERT_TRUE(window.Post(message, notice, static_cast<std::uint32_t>(payload.size())));
}

// Steps: "5", "27", ... a status event; "digit 1" a dialled digit; "call"
// a call record; "counts"; "error x" an error text; "|" the host dispatches.
// What the host is handed is written the same way.
std::vector<std::string> Play(const std::vector<std::string>& steps) {
    ControlWindow window;
    std::vector<std::string> handed;
    const auto dispatch = [&] {
        window.Dispatch([&](const PostedMessage& m) {
            const std::string payload(static_cast<const char*>(m.notice->data), m.length);
            if (m.message == WM_DEVICE_ERROR) {
                handed.push_back("error " + payload);
            } else if (m.notice->code == DEVICE_EVENT_DIGIT) {
                handed.push_back("digit " + payload);
            } else if (m.notice->code == DEVICE_EVENT_CALL) {
                handed.push_back("call");
            } else if (m.notice->code == DEVICE_EVENT_COUNTS) {
                handed.push_back("counts");
            } else {
                handed.push_back(std::to_string(m.notice->code));
            }
            std::free(m.notice->data);
            std::free(m.notice);
        });
    };
    for (const std::string& step : steps) {
        if (step == "|") {
            dispatch();
        } else if (step.rfind("digit ", 0) == 0) {
            Post(window, WM_DEVICE_EVENT, DEVICE_EVENT_DIGIT, step.substr(6));
        } else if (step == "call") {
            Post(window, WM_DEVICE_EVENT, DEVICE_EVENT_CALL, std::string(100, 'c'));
        } else if (step == "counts") {
            Post(window, WM_DEVICE_EVENT, DEVICE_EVENT_COUNTS, std::string("\x01\x00\x00", 3));
        } else if (step.rfind("error ", 0) == 0) {
            Post(window, WM_DEVICE_ERROR, 0, step.substr(6));
        } else {
            Post(window, WM_DEVICE_EVENT, std::stoi(step), "");
        }
    }
    dispatch();
    return handed;
}

using Steps = std::vector<std::string>;

TEST(EventCoalescing, OnlyAStatusEventEqualToTheOneWaitingBeforeItIsLeftOut) {
    const struct {
        const char* name;
        Steps posted;
        Steps handed;
    } cases[] = {
        {"a flood of on hooks", {"27", "27", "27", "27", "27"}, {"27"}},
        {"a flood of off hooks", {"5", "5", "5"}, {"5"}},
        {"off hook, on hook", {"5", "27"}, {"5", "27"}},
        {"off and on hook in turn", {"5", "27", "5", "27", "5", "27"}, {"5", "27", "5", "27", "5", "27"}},
        {"repeats inside a call", {"27", "27", "5", "5", "27", "27"}, {"27", "5", "27"}},
        {"a digit between two on hooks", {"27", "digit 1", "27"}, {"27", "digit 1", "27"}},
        {"the same digit twice", {"5", "digit 1", "digit 1", "27"}, {"5", "digit 1", "digit 1", "27"}},
        {"a call between two on hooks", {"27", "call", "27"}, {"27", "call", "27"}},
        {"two calls", {"call", "call"}, {"call", "call"}},
        {"counts twice", {"counts", "counts"}, {"counts", "counts"}},
        {"the same error twice", {"error x", "error x"}, {"error x", "error x"}},
        {"an error between two on hooks", {"27", "error x", "27"}, {"27", "error x", "27"}},
        // Only the last waiting message is compared: a frame with two bits
        // set, repeated, is handed over whole each time.
        {"two bits per frame", {"6", "27", "6", "27"}, {"6", "27", "6", "27"}},
        // Handled already: the next one is not a repeat of anything waiting.
        {"a dispatch between", {"27", "|", "27", "|", "27"}, {"27", "27", "27"}},
        {"repeats after a dispatch", {"5", "|", "5", "5", "27", "27"}, {"5", "5", "27"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Play(c.posted), c.handed) << c.name;
    }
}

}  // namespace
