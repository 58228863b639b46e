// What the handlers ask of the window and the line side, in which order, and
// what happens when one of those fails.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/callhandling/CallFixture.h"
#include "tests/support/PhoneBookFile.h"

namespace calltest {
namespace {

// Shorthands for the two hook events, so each test drives the handset only through HookEvent.
void Off(CallFixture& f) { f.handler.HookEvent(HOOK_EVENT_OFF_HOOK); }
void On(CallFixture& f) { f.handler.HookEvent(HOOK_EVENT_ON_HOOK); }

// The four cases cover every mix of MuteSound and SwitchPar. The off hook does the line side's
// steps ("mute", then "port FF") before the picture and the LED. The on hook undoes them after the
// picture and the LED, port before unmute, and ends with page and save.
TEST(HookEffects, OrderAndSettings) {
    const struct {
        bool mute;
        bool port;
        Journal offHook;
        Journal onHook;
    } cases[] = {
        {false, false, {"picture off", "led busy"}, {"picture on", "led free", "page", "save"}},
        {true, false, {"mute", "picture off", "led busy"}, {"picture on", "led free", "unmute", "page", "save"}},
        {false, true, {"port FF", "picture off", "led busy"}, {"picture on", "led free", "port 00", "page", "save"}},
        {true, true,
         {"mute", "port FF", "picture off", "led busy"},
         {"picture on", "led free", "port 00", "unmute", "page", "save"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "MuteSound " << c.mute << ", SwitchPar " << c.port);
        CallFixture f;
        f.settings.MuteSound = c.mute;
        f.settings.SwitchPar = c.port;
        // A ringing call first, so that the on hook has a call to end and the page and save show
        // in its journal. Clearing after the ring leaves only the hook events' own entries to
        // compare.
        f.handler.IncomingNumber("555");
        f.journal.clear();
        Off(f);
        EXPECT_EQ(f.journal, c.offHook);
        f.journal.clear();
        On(f);
        EXPECT_EQ(f.journal, c.onHook);
    }
}

// Both settings are true at the off hook and false at the on hook. The on-hook journal then lacks
// "port 00" and "unmute", which shows the on hook reads the settings as they are at that moment.
TEST(HookEffects, EachSettingIsReadWhenItsEventComes) {
    CallFixture f;
    f.settings.SwitchPar = true;
    f.settings.MuteSound = true;
    f.handler.IncomingNumber("555");
    Off(f);
    // Switched off in General setup while the handset is lifted: the lines
    // stay high and the volume muted.
    f.settings.SwitchPar = false;
    f.settings.MuteSound = false;
    f.journal.clear();
    On(f);
    EXPECT_EQ(f.journal, (Journal{"picture on", "led free", "page", "save"}));
}

// No moment before any off hook. A second off hook, 7 s later, replaces the first, so the two
// readings differ by 7 × 1000 = 7000 ms.
TEST(HookEffects, OffHookNotesTheMomentEachTime) {
    CallFixture f;
    EXPECT_FALSE(f.handler.OffHookMoment());
    Off(f);
    const auto first = f.handler.OffHookMoment();
    f.clock.Advance(7);
    Off(f);
    ASSERT_TRUE(first && f.handler.OffHookMoment());
    EXPECT_EQ(*f.handler.OffHookMoment() - *first, 7000);
}

// A call with every step, for the failure cases below.
void FullCall(CallFixture& f) {
    // Rings, is answered 2 s later, has 0 and 7 dialled during the call, and ends 30 s after the
    // answer.
    f.handler.IncomingNumber("0123456");
    f.clock.Advance(2);
    Off(f);
    f.handler.DialledCharacter("0");
    f.handler.DialledCharacter("7");
    f.clock.Advance(30);
    On(f);
}

TEST(SideEffectFailures, AreReportedAndTheCallIsStillRecorded) {
    // The line side throws this text as a UserError and the window reports it with "error " in
    // front, so the string already carries that prefix.
    const std::string mixer = "error SetMasterMuteValue failure, multimedia system error #-2";
    // Each failing step still lets the later steps run: after "picture off" fails, "led busy"
    // still follows. The reports come after the hook's other steps, in the order the steps failed,
    // so on the off hook the mixer's report comes before the picture's, because "mute" runs first.
    const struct {
        const char* name;
        bool picture;
        bool mixerFails;
        bool page;
        Journal offHook;
        Journal onHook;
    } cases[] = {
        {"picture", true, false, false,
         {"mute", "picture off", "led busy", "error picture missing"},
         {"picture on", "led free", "unmute", "page", "save", "error picture missing"}},
        {"mixer, on every hook event", false, true, false,
         {"mute", "picture off", "led busy", mixer},
         {"picture on", "led free", "unmute", "page", "save", mixer}},
        {"page", false, false, true,
         {"mute", "picture off", "led busy"},
         {"picture on", "led free", "unmute", "page", "save", "error page server failed"}},
        {"all three, each reported", true, true, true,
         {"mute", "picture off", "led busy", mixer, "error picture missing"},
         {"picture on", "led free", "unmute", "page", "save", "error picture missing", mixer,
          "error page server failed"}},
    };

    // The same call without failures, as the baseline for the grid rows and calls.log.
    CallFixture good;
    good.settings.MuteSound = true;
    FullCall(good);

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallFixture f;
        f.settings.MuteSound = true;
        f.window.pictureFails = c.picture;
        f.lineSide.mixerFails = c.mixerFails;
        f.window.pageFails = c.page;
        FullCall(f);
        // Duration, naming and the saved file are those of a call without
        // failures.
        EXPECT_EQ(f.live.Rows(), good.live.Rows());
        // Comparing the whole calls.log text shows the save wrote the same row despite every
        // failure.
        EXPECT_EQ(f.CallsLog(), good.CallsLog());
        // The on hook at the end of FullCall closed the call row even when its side effects
        // failed.
        EXPECT_FALSE(f.handler.CallRowOpen());

        // A second ring gives the next on hook a call to end, so page and save appear in its
        // journal too.
        f.handler.IncomingNumber("0777");
        f.journal.clear();
        Off(f);
        EXPECT_EQ(f.journal, c.offHook);
        f.journal.clear();
        On(f);
        EXPECT_EQ(f.journal, c.onHook);
    }
}

// The page error is reported only after the save and the pop-up, and the incoming call is still
// saved as an IN row.
TEST(SideEffectFailures, APageFailureNeverStopsTheIncomingCallAndIsReportedAfterThePopup) {
    CallFixture f;
    f.settings.Popup = true;
    f.window.pageFails = true;
    f.handler.IncomingNumber("555");
    EXPECT_EQ(f.journal, (Journal{"wake", "title 555", "page", "save", "popup 555|Unknown Caller|555|Unknown Company",
                                  "error page server failed"}));
    // calls.log fields are tab-separated: the direction, then the number.
    EXPECT_NE(f.CallsLog().find("\tIN\t555\t"), std::string::npos);
}

// A folder with the log's name makes the save throw. That UserError leaves IncomingNumber only
// after the pop-up and the page error were shown.
TEST(SideEffectFailures, AFailedSaveEndsTheHandlerAfterThePopupAndTheReports) {
    CallFixture f;
    f.settings.Popup = true;
    f.window.pageFails = true;
    // A folder where calls.log should be: the save cannot replace it.
    ASSERT_EQ(::mkdir(f.folder.File(kCallLogFileName).c_str(), 0700), 0);
    EXPECT_THROW(f.handler.IncomingNumber("555"), UserError);
    EXPECT_EQ(f.journal, (Journal{"wake", "title 555", "page", "save", "popup 555|Unknown Caller|555|Unknown Company",
                                  "error page server failed"}));
    // The rows are in the tables; the next save writes them.
    EXPECT_EQ(f.live.Cell(LIVE_NUMBER, 1), "555");
    EXPECT_EQ(f.log.Cell(CALL_LOG_NUMBER, 1), "555");
    // The throw leaves the call row open.
    EXPECT_TRUE(f.handler.CallRowOpen());

    f.journal.clear();
    // The digit's save throws again. The on hook still runs its picture, LED and page steps and
    // reports the page failure before its own failed save ends it.
    EXPECT_THROW(f.handler.DialledCharacter("1"), UserError);
    EXPECT_THROW(On(f), UserError);
    EXPECT_EQ(f.journal, (Journal{"save", "picture on", "led free", "page", "save", "error page server failed"}));
}

// The popup entry reads caption|name|number|company. For a caller the book does not name, the
// caption is the number and the name and company read "Unknown Caller" and "Unknown Company". For
// Jane Doe the caption is her name and the company is empty. "90123456" also takes her name here,
// and with Popup off the journal stops at the save.
TEST(IncomingCall, TitleAndPopup) {
    const struct {
        const char* number;
        bool popup;
        Journal journal;
    } cases[] = {
        {"0123456", true, {"wake", "title Jane Doe", "page", "save", "popup Jane Doe|Jane Doe|0123456|"}},
        {"90123456", false, {"wake", "title Jane Doe", "page", "save"}},
        {"555", true, {"wake", "title 555", "page", "save", "popup 555|Unknown Caller|555|Unknown Company"}},
        {"Number Withheld", true,
         {"wake", "title Number Withheld", "page", "save",
          "popup Number Withheld|Unknown Caller|Number Withheld|Unknown Company"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        CallFixture f;
        f.Book({{"Jane Doe", "0123456", ""}});
        f.settings.Popup = c.popup;
        f.handler.IncomingNumber(c.number);
        EXPECT_EQ(f.journal, c.journal);
    }
}

// "01 23" with a space and the longer "01234" do not match "0123". Of the two exact entries, the
// first in table order ("First", "B") names the caller.
TEST(IncomingCall, TheFirstExactEntryNamesTheCaller) {
    CallFixture f;
    f.Book({{"Spaced", "01 23", "A"}, {"First", "0123", "B"}, {"Second", "0123", "C"}, {"Longer", "01234", "D"}});
    f.handler.IncomingNumber("0123");
    EXPECT_EQ(f.live.Cell(LIVE_NAME, 1), "First");
    EXPECT_EQ(f.live.Cell(LIVE_COMPANY, 1), "B");
}

// The tab in the name and the DEL in the company each become a space, in the grid, in the log and
// in the pop-up.
TEST(IncomingCall, PhoneBookTextsReachTheCellsWithoutControlCharacters) {
    CallFixture f;
    f.Book({{"Tab\tName", "1", "Co\x7f"}});
    f.settings.Popup = true;
    f.handler.IncomingNumber("1");
    EXPECT_EQ(f.live.Cell(LIVE_NAME, 1), "Tab Name");
    EXPECT_EQ(f.log.Cell(CALL_LOG_COMPANY, 1), "Co ");
    EXPECT_EQ(f.journal.back(), "popup Tab Name|Tab Name|1|Co ");
}

// Without an off hook, each digit saves once and nothing rebuilds the page. The "@" adds nothing
// to the number and causes no save, so three characters give two saves and the number "01".
TEST(DialledCharacters, PageIsNotRebuiltAndNothingElseIsShown) {
    CallFixture f;
    f.handler.DialledCharacter("0");
    f.handler.DialledCharacter("@");
    f.handler.DialledCharacter("1");
    EXPECT_EQ(f.journal, (Journal{"save", "save"}));
    EXPECT_EQ(f.handler.DialedNumber(), "01");
    EXPECT_TRUE(f.handler.CallRowOpen());
}

// A handler saves calls.log and rebuilds the page only when it changed a
// row: the unit may repeat its status many times over, and a save of a large
// calls.log for each repeat would hold up the next call's record.
TEST(NoChangeNoSave, OnlyAHandlerThatChangedARowSavesOrRebuilds) {
    // Each case plays its steps, then counts only the "page" and "save" entries of one last step.
    const struct {
        const char* name;
        std::vector<std::string> before;  // steps played first
        std::string step;                 // the step whose saves are counted
        Journal saves;
    } cases[] = {
        {"on hook without any call", {}, "on", {}},
        {"on hook again after a call ended", {"ring 0123", "off", "on"}, "on", {}},
        {"on hook again after a dialled call was named", {"off", "dial 0123", "on"}, "on", {}},
        {"on hook again after an unnamed dialled call", {"off", "dial 0999", "on"}, "on", {}},
        {"off hook", {}, "off", {}},
        {"off hook again", {"ring 0123", "off"}, "off", {}},
        {"a character that maps to nothing", {"off", "dial 5"}, "dial @", {}},
        {"on hook that ends a ringing call", {"ring 0123"}, "on", {"page", "save"}},
        {"on hook that ends an answered call", {"ring 0123", "off"}, "on", {"page", "save"}},
        {"on hook that ends a dialled call", {"off", "dial 5"}, "on", {"page", "save"}},
        {"on hook once the book names the last dialled call", {"off", "dial 0777", "on", "book 0777"}, "on",
         {"page", "save"}},
        {"a dialled digit", {"off"}, "dial 5", {"save"}},
        {"an incoming call", {"ring 0123", "off", "on"}, "ring 0123", {"page", "save"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CallFixture f;
        f.Book({{"Ann", "0123", "Acme"}});
        // A small script: "on", "off", "ring N", "dial DIGITS" one character at a time, and "book
        // N", which rebuilds the book as Ann plus Zed at number N.
        const auto play = [&](const std::string& step) {
            if (step == "on") On(f);
            if (step == "off") Off(f);
            if (step.rfind("ring ", 0) == 0) f.handler.IncomingNumber(step.substr(5));
            if (step.rfind("dial ", 0) == 0) {
                for (char digit : step.substr(5)) f.handler.DialledCharacter(std::string(1, digit));
            }
            // Renaming the number of the last dialled call makes a repeated on hook change that
            // row's name, so it rebuilds and saves again.
            if (step.rfind("book ", 0) == 0) f.Book({{"Ann", "0123", "Acme"}, {"Zed", step.substr(5), "Zed Co"}});
        };
        for (const std::string& step : c.before) play(step);
        f.journal.clear();
        play(c.step);
        // Only page and save count here; the picture, LED and line side entries of a hook event
        // are left out.
        Journal saves;
        for (const std::string& entry : f.journal) {
            if (entry == "page" || entry == "save") saves.push_back(entry);
        }
        EXPECT_EQ(saves, c.saves);
    }
}

// The "@" alone leaves the journal empty, the grid at its two rows, and no call row open.
TEST(DialledCharacters, AnAtSignAloneOpensNoCallAndSavesNothing) {
    CallFixture f;
    f.handler.DialledCharacter("@");
    EXPECT_TRUE(f.journal.empty());
    EXPECT_EQ(f.live.RowCount(), 2u);
    EXPECT_FALSE(f.handler.CallRowOpen());
}

}  // namespace
}  // namespace calltest

namespace calltest {
namespace {

// A hand-made book of two columns (NAME,NUMBER) is valid: its calls are named,
// and the company the book does not have reads as empty.
TEST(PhoneBookShapes, ABookWithFewerColumnsNamesBothDirections) {
    CallFixture f;
    const testsupport::PhoneBookFile book{.entries = {{"Ann", "0123456"}, {"", ""}},
                                          .titles = {"NAME", "NUMBER"},
                                          .settings = testsupport::PhoneBookFile::Settings::WithoutFonts};
    // The book is loaded from text with only the NAME and NUMBER titles, so it has exactly two
    // columns.
    ASSERT_TRUE(f.phoneBook.LoadFromText(book.Text(), nullptr, WorkArea{}));
    ASSERT_EQ(f.phoneBook.ColumnCount(), 2u);
    f.handler.IncomingNumber("0123456");
    EXPECT_EQ(f.live.Cell(LIVE_NAME, 1), "Ann");
    // Without a company column, the company cell reads as empty.
    EXPECT_EQ(f.live.Cell(LIVE_COMPANY, 1), "");
    On(f);
    // The blank entry below Ann must not take the outgoing call's name.
    for (const char c : std::string("0123456")) f.handler.DialledCharacter(std::string(1, c));
    Off(f);
    On(f);
    // Row 1 now holds the outgoing call, the newest one.
    EXPECT_EQ(f.live.Cell(LIVE_CALL, 1), "OUT");
    EXPECT_EQ(f.live.Cell(LIVE_NAME, 1), "Ann");
    // The empty field between the two tabs after Ann is the company the book does not have.
    EXPECT_NE(f.CallsLog().find("\tOUT\t0123456\tAnn\t\t"), std::string::npos) << f.CallsLog();
}

}  // namespace
}  // namespace calltest

namespace calltest {
namespace {

// What others are told about a call comes after its record: a ring with the
// row as named, the line, the end with the duration, and an outgoing call's
// whole number, named, once the handset is down.
TEST(CallEvents, RingDialLineAndEndFollowTheRecord) {
    // The ring event follows the ring's page and save, and each "line" entry follows its picture
    // and LED steps. The end event carries the 65 s as 00:01:05. The digits 5 and 6 each save with
    // no event, and the dial event with the whole "56" comes only after the on hook's save.
    CallFixture f;
    f.window.recordCallEvents = true;
    f.Book({{"Ann", "0123", "Acme"}});
    f.handler.IncomingNumber("0123");
    Off(f);
    f.clock.Advance(65);
    On(f);
    f.handler.DialledCharacter("5");
    f.handler.DialledCharacter("6");
    Off(f);
    On(f);
    const Journal expected = {"wake", "title Ann", "page", "save", "call ring 0123|Ann|",
                              "picture off", "led busy", "line off hook",
                              "picture on", "led free", "page", "save", "line on hook",
                              "call end 0123|Ann|00:01:05 answered",
                              "save", "save",
                              "picture off", "led busy", "line off hook",
                              "picture on", "led free", "page", "save", "line on hook", "call dial 56||00:00:00",
                              "call end 56||00:00:00 answered"};
    EXPECT_EQ(f.journal, expected);
}

// The network's name names a caller the phone book does not know, wherever
// the name goes; a caller the book knows keeps the book's name.
TEST(CallEvents, TheNetworksNameForCallersTheBookDoesNotName) {
    // The three cases: a network name for a number the book lacks, a network name for Ann's
    // number, and no network name at all.
    const struct {
        const char* number;
        const char* network;
        const char* name;
    } cases[] = {
        {"0999", "J SMITH", "J SMITH"},
        {"0123", "J SMITH", "Ann"},
        {"0999", "", "Unknown Caller"},
    };
    for (const auto& c : cases) {
        CallFixture f;
        f.settings.Popup = true;
        f.Book({{"Ann", "0123", "Acme"}});
        f.window.networkName = c.network;
        f.handler.IncomingNumber(c.number);
        EXPECT_EQ(f.live.Cell(LIVE_NAME, 1), c.name) << c.number << c.network;
        EXPECT_EQ(f.log.Cell(CALL_LOG_NAME, 1), c.name);
        // The title shows the caller's number only when the name is "Unknown Caller"; otherwise it
        // shows the name, the network's one included.
        EXPECT_EQ(f.journal[1], std::string("title ") + (std::string(c.name) == "Unknown Caller" ? c.number : c.name));
        // The pop-up is the last entry, and its name field carries the same name as the cells.
        EXPECT_EQ(f.journal.back().rfind(std::string("popup "), 0), 0u);
        EXPECT_NE(f.journal.back().find(std::string("|") + c.name + "|"), std::string::npos) << f.journal.back();
    }
}

}  // namespace
}  // namespace calltest
