// "Dial…" from a list: the user confirms the digits before anything goes to
// the unit, and a number that cannot be dialled is answered with a box.
#include <gtest/gtest.h>

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialling/ProgramDialler.h"
#include "app/windows/DialFromList.h"
#include "tests/widgets/RecordingDialogs.h"

namespace {

TEST(DialFromList, ConfirmsTheDigitsThenDials) {
    struct Case {
        const char* what;
        const char* number;
        bool connected;
        bool answer;  // the user's answer to the question, when one is asked
        std::vector<std::string> questions;
        std::vector<std::string> sent;
        std::vector<std::string> messages;
    };
    const std::string question =
        "Dial 1886601632960444?\r\rThe unit takes the line and dials; lift the handset to take the call.";
    const Case cases[] = {
        {"confirmed", "01632960444 [18866]", true, true, {question}, {"1886601632960444"}, {}},
        {"declined", "01632960444 [18866]", true, false, {question}, {}, {}},
        {"no digits: nothing to confirm", "Number Withheld", true, true, {}, {}, {"There is no number to dial."}},
        {"no unit: refused after the question", "01632960444 [18866]", false, true, {question}, {},
         {"The unit is not connected."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingDialogs dialogs;
        dialogs.yesNoAnswers.push_back(c.answer);
        std::vector<std::string> sent;
        DiallerLine line;
        line.connected = [&] { return c.connected; };
        line.dial = [&](const std::string& digits) -> std::int32_t {
            sent.push_back(digits);
            return 0;
        };
        ProgramDialler dialler(line);
        QWidget parent;
        ui::DialFromList(&parent, dialler, c.number);
        EXPECT_EQ(dialogs.questions, c.questions);
        EXPECT_EQ(sent, c.sent);
        std::vector<std::string> messages;
        for (const auto& m : dialogs.messages) messages.push_back(m.text);
        EXPECT_EQ(messages, c.messages);
    }
}

}  // namespace
