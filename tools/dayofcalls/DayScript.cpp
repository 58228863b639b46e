/*
 * Writes a random but repeatable emulator script. A std::mt19937 seeded from the plan picks each
 * call's kind, its numbers and its pauses. Writer keeps the script's own clock in now_ by adding
 * every pause it writes. Run writes the missed calls the unit already holds and the start-up
 * pause, then one piece per planned call. The over-midnight pair takes the place of the first call
 * that could reach midnight within 9 s.
 */
#include "tools/dayofcalls/DayScript.h"

#include <algorithm>
#include <random>
#include <vector>

#include "tools/dayofcalls/DayFixture.h"
#include "tools/dayofcalls/DayModel.h"

namespace dayofcalls {

namespace {

// Callers whose number the network sends exactly as the phone book has it.
const char* const kNamedCallers[] = {"01632960111", "01632960333", "07700900222", "01632960666"};
// Callers the phone book does not know, or knows written another way.
const char* const kUnknownCallers[] = {"01632960900", "07700900123", "02079460018", "01174960555",
                                       "+441632960888", "4960123"};
// Numbers dialled as they stand in the phone book (without its spaces).
const char* const kDialledNamed[] = {"01174960555", "01632960444", "01614960777", "08001608888", "4960999"};
const char* const kDialledUnknown[] = {"01632960321", "07700900765", "4960555"};

class Writer {
public:
    explicit Writer(const DayPlan& plan) : plan_(plan), random_(plan.seed) {}

    std::string Run() {
        out_ += "# A day of calls (seed " + std::to_string(plan_.seed) + ", " + std::to_string(plan_.calls) +
                " calls).\n# Missed calls kept by the unit from before the program started.\n";
        out_ += "store 01632960111 Nora Quill\nstore 07700900555\n";
        // The start-up pause is the program's own time: never shortened.
        Line("sleep " + std::to_string(plan_.startUpMs));
        // Line is used instead of Sleep, so speed does not divide this pause; now_ is advanced by
        // hand to match.
        now_ += plan_.startUpMs;
        bool midnightDone = plan_.midnightAtMs < 0;
        for (int i = 0; i < plan_.calls; ++i) {
            // Once now_ is within 9000 ms of midnight, the over-midnight pair takes this call's
            // place; it writes two calls, so the script then holds one call more than planned.
            if (!midnightDone && now_ + 9000 >= plan_.midnightAtMs) {
                OverMidnight();
                midnightDone = true;
                continue;
            }
            OneCall(i);
        }
        return out_;
    }

private:
    std::int64_t Between(std::int64_t low, std::int64_t high) {
        return std::uniform_int_distribution<std::int64_t>(low, high)(random_);
    }
    template <std::size_t N>
    const char* Pick(const char* const (&list)[N]) {
        // Between includes both ends, so N - 1 is the last index.
        return list[static_cast<std::size_t>(Between(0, N - 1))];
    }

    void Line(const std::string& text) { out_ += text + "\n"; }
    void Sleep(std::int64_t ms) {
        // At speed 10, a talk of 1000..2500 ms becomes 100..250 ms, and a gap of 200..450 ms
        // becomes 20..45 ms, which is raised to 30..45 ms.
        if (plan_.speed > 1) ms = std::max<std::int64_t>(30, ms / plan_.speed);
        Line("sleep " + std::to_string(ms));
        now_ += ms;
    }
    void Talk() { Sleep(Between(1000, 2500)); }
    void Gap() { Sleep(Between(200, 450)); }

    void Answered(const std::string& ringLine) {
        Line(ringLine);
        Sleep(Between(200, 500));
        Line("offhook");
        Talk();
        Line("onhook");
        Gap();
    }
    void Missed(const std::string& ringLine) {
        Line(ringLine);
        Sleep(Between(500, 900));
    }

    void Dial(const std::string& keys) {
        Line("offhook");
        Sleep(Between(200, 400));
        // Digits come in one burst or in two, as a person dials.
        if (keys.size() > 4 && Between(0, 1) == 0) {
            // The cut lies in 1..size-1, so both dial lines hold at least one key; only numbers of
            // five keys or more are split, and only half of the time.
            const std::size_t cut = static_cast<std::size_t>(Between(1, static_cast<std::int64_t>(keys.size()) - 1));
            Line("dial " + keys.substr(0, cut));
            Sleep(Between(100, 300));
            Line("dial " + keys.substr(cut));
        } else {
            Line("dial " + keys);
        }
        Talk();
        Line("onhook");
        Gap();
    }

    void OneCall(int i) {
        Line("# call " + std::to_string(i + 1));
        // There are fourteen equally likely outcomes: 0..2 are answered named callers, 8..9 are
        // dialled book numbers, 13 is a lift without a call, and each other value has one outcome.
        switch (Between(0, 13)) {
            case 0: case 1: case 2:
                // The words " Caller Name" follow the number on the ring line; the model reads
                // only the number.
                Answered(std::string("ring ") + Pick(kNamedCallers) + " Caller Name");
                break;
            case 3:
                Missed(std::string("ring ") + Pick(kNamedCallers));
                break;
            case 4:
                Answered(std::string("ring ") + Pick(kUnknownCallers));
                break;
            case 5:
                Missed(std::string("ring ") + Pick(kUnknownCallers));
                break;
            case 6:
                Between(0, 1) ? Answered("withheld") : Missed("withheld Private");
                break;
            case 7:
                Between(0, 1) ? Answered("unavailable") : Missed("unavailable");
                break;
            case 8: case 9:
                Dial(Pick(kDialledNamed));
                break;
            case 10:
                // Between(0, 2) is nonzero two times in three, so a prefixed call dials a book
                // number more often than an unknown one.
                Dial(kDayPrefix + std::string(Between(0, 2) ? Pick(kDialledNamed) : Pick(kDialledUnknown)));
                break;
            case 11:
                Dial(Between(0, 1) ? "*100#" : Pick(kDialledUnknown));
                break;
            case 12:
                DialWithDroppedKey();
                break;
            default:
                // The handset is lifted and put down again without a call.
                Line("offhook");
                Sleep(Between(300, 800));
                Line("onhook");
                Gap();
                break;
        }
    }

    // The unit reports a key (code 16) that the program drops: before the
    // first digit, or right after it.
    void DialWithDroppedKey() {
        const std::string number = Pick(kDialledNamed);
        // Code 16 is the key the model's StoredText turns into nothing, so the expected number is
        // the same as without this frame.
        const std::string dropped = "raw " + DigitFrameHex(16);
        Line("offhook");
        Sleep(Between(200, 400));
        if (Between(0, 1)) {
            Line(dropped);
            Line("dial " + number);
        } else {
            Line("dial " + number.substr(0, 1));
            Line(dropped);
            Line("dial " + number.substr(1));
        }
        Talk();
        Line("onhook");
        Gap();
    }

    // An answered call whose hang-up comes after midnight, then a missed one.
    void OverMidnight() {
        Line("# answered before midnight, hung up after it");
        Line(std::string("ring ") + kNamedCallers[0]);
        Sleep(300);
        Line("offhook");
        // Asks for a pause ending 6000 ms past midnightAtMs, and at least 1000 ms; Sleep still
        // divides it by speed.
        Sleep(std::max<std::int64_t>(1000, plan_.midnightAtMs + 6000 - now_));
        Line("onhook");
        Gap();
        Missed("withheld");
    }

    const DayPlan& plan_;
    std::mt19937 random_;
    std::string out_;
    std::int64_t now_ = 0;
};

}  // namespace

// A fresh Writer is made for each call, so the same plan yields the same script.
std::string GenerateDay(const DayPlan& plan) { return Writer(plan).Run(); }

}  // namespace dayofcalls
