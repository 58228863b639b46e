#pragma once
// A CallHandler over real tables, with a clock the test moves and a window
// and line side that write what they are asked to do into one journal.

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <optional>
#include <string>
#include <vector>

#include "app/calllog/CallLogTable.h"
#include "app/lineside/LineSide.h"
#include "app/main/calls/CallClock.h"
#include "app/main/calls/CallEventPublisher.h"
#include "app/main/calls/CallHandler.h"
#include "app/main/calls/CallHandlerEffects.h"
#include "app/main/calls/CallRecordKeeping.h"
#include "app/main/calls/CallerPopupOnRing.h"
#include "app/main/calls/LiveCallGrid.h"
#include "app/main/settings/Settings.h"
#include "app/files/UserError.h"
#include "app/phonebook/PhoneBookTable.h"
#include "tests/support/Files.h"

namespace calltest {

// Days of March 2024 and times of day; the texts look like a row under the
// C locale. A wall clock and a monotonic clock, which the test moves
// together as time passes, or apart when the wall clock is set.
class FakeClock final : public CallClock {
public:
    // The wall clock shows this moment. When that is later, the time passed
    // to get there: the monotonic clock moves on by as much.
    void Set(int day, int hours, int minutes, int seconds) {
        const std::int64_t wall = ((static_cast<std::int64_t>(day) * 24 + hours) * 60 + minutes) * 60000 +
                                  static_cast<std::int64_t>(seconds) * 1000;
        if (wall > milliseconds_) steadyMilliseconds_ += wall - milliseconds_;
        milliseconds_ = wall;
    }
    // Time passes: both clocks move on.
    void Advance(std::int64_t seconds) {
        milliseconds_ += seconds * 1000;
        steadyMilliseconds_ += seconds * 1000;
    }
    // The wall clock is set forward (back when negative) in no time.
    void StepWall(std::int64_t seconds) { milliseconds_ += seconds * 1000; }

    CallMoment Now() override {
        const std::int64_t s = milliseconds_ / 1000;
        char date[32];
        char time[32];
        std::snprintf(date, sizeof date, "%d Mar 2024", static_cast<int>(s / 86400));
        std::snprintf(time, sizeof time, "%02d:%02d:%02d", static_cast<int>(s / 3600 % 24),
                      static_cast<int>(s / 60 % 60), static_cast<int>(s % 60));
        return {date, time, milliseconds_, steadyMilliseconds_};
    }
    CallMoment At(const CalendarMinute& m) override {
        char date[32];
        char time[32];
        std::snprintf(date, sizeof date, "%04d-%02d-%02d", m.year, m.month, m.day);
        std::snprintf(time, sizeof time, "%02d:%02d:00", m.hour, m.minute);
        return {date, time, 0, 0};
    }
    CalendarMinute NowMinute() override { return nowMinute; }
    std::optional<int> MinuteOfDay(const std::string& timeText) override {
        int hours = 0;
        int minutes = 0;
        int seconds = 0;
        if (std::sscanf(timeText.c_str(), "%d:%d:%d", &hours, &minutes, &seconds) != 3) return std::nullopt;
        return hours * 60 + minutes;
    }

    CalendarMinute nowMinute{2024, 3, 1, 10, 0};

private:
    std::int64_t milliseconds_ = 0;
    // Another start than the wall clock's, so that a length taken across the
    // two clocks shows.
    std::int64_t steadyMilliseconds_ = 987'654'321;
};

using Journal = std::vector<std::string>;

class RecordingLineSide final : public LineSide {
public:
    explicit RecordingLineSide(Journal& journal) : journal_(journal) {}

    void SetMasterMuteValue(bool mute) override {
        journal_.push_back(mute ? "mute" : "unmute");
        if (mixerFails) throw UserError("SetMasterMuteValue failure, multimedia system error #-2");
    }
    void WriteParallelData(std::uint8_t value) override {
        char text[16];
        std::snprintf(text, sizeof text, "port %02X", value);
        journal_.push_back(text);
    }

    bool mixerFails = false;

private:
    Journal& journal_;
};

// The window's effects and the record keeping, in one journal so a test sees
// their order.
class RecordingWindow final : public CallHandlerEffects, public CallRecordKeeping {
public:
    RecordingWindow(Journal& journal, CallLogTable& log, std::string logPath)
        : journal_(journal), log_(log), logPath_(std::move(logPath)) {}

    void WakeMonitor() override { journal_.push_back("wake"); }
    void SetApplicationTitle(const std::string& text) override { journal_.push_back("title " + text); }
    void ShowHookPicture(bool offHook) override {
        journal_.push_back(offHook ? "picture off" : "picture on");
        if (pictureFails) throw UserError("picture missing");
    }
    void SetLedBusy(bool busy) override { journal_.push_back(busy ? "led busy" : "led free"); }
    void RebuildPage() override {
        journal_.push_back("page");
        if (pageFails) throw UserError("page server failed");
    }
    void SaveCallLog(std::vector<std::string>& notices) override {
        journal_.push_back("save");
        if (saveFails) throw UserError("Cannot create file");
        if (auto notice = log_.SaveCallLog(logPath_)) notices.push_back(*notice);
    }
    void ShowPopup(const std::string& caption, const std::string& name, const std::string& number,
                   const std::string& company) {
        journal_.push_back("popup " + caption + "|" + name + "|" + number + "|" + company);
    }
    void ShowAddEntry(const std::string& number) override { journal_.push_back("add entry " + number); }
    void ShowMessage(const std::string& text) override { journal_.push_back("message " + text); }
    void EnableAddSelected() override { journal_.push_back("enable add"); }
    void SetSelectedRowText(const std::string& text) override { journal_.push_back("label " + text); }
    void ReportError(const std::string& text) override { journal_.push_back("error " + text); }
    // A listener of the call events: "call <kind> <number>|<name>|<duration>",
    // " answered" when it says so; "line off hook" and "line on hook" for the
    // handset's state. Answers and dialled digits are left out.
    void CallEventMade(const CallEvent& event) {
        using Kind = CallEvent::Kind;
        if (recordCallEvents && (event.kind == Kind::OffHook || event.kind == Kind::OnHook))
            journal_.push_back(event.kind == Kind::OffHook ? "line off hook" : "line on hook");
        const char* kind = event.kind == Kind::Ring      ? "ring"
                           : event.kind == Kind::Dialled ? "dial"
                           : event.kind == Kind::Ended   ? "end"
                           : event.kind == Kind::Missed  ? "missed"
                                                         : nullptr;
        if (kind == nullptr) return;
        if (recordCallEvents) {
            const auto& cells = event.cells;
            journal_.push_back("call " + std::string(kind) + " " + cells[LIVE_NUMBER] +
                               "|" + cells[LIVE_NAME] + "|" + cells[LIVE_DURATION] +
                               (event.answered ? " answered" : ""));
        }
        if (eventFails) throw std::runtime_error("listener failed");
    }

    bool recordCallEvents = false;
    bool eventFails = false;
    std::string networkName;

    bool pictureFails = false;
    bool pageFails = false;
    bool saveFails = false;

private:
    Journal& journal_;
    CallLogTable& log_;
    std::string logPath_;
};

// Everything one handler needs, as the program sets it up: a new call log
// with its titles, a phone book, the default settings of a new settings
// file, and 10:00:00 on 1 March.
struct CallFixture {
    CallFixture() {
        log.ApplyTitles();
        live.SetHeaders();
        settings.Port = 1;
        settings.HttpRefreshEnabled = true;
        settings.HttpRefreshTime = 5;
        settings.PrefixNumber = "18866";
        clock.Set(1, 10, 0, 0);
    }

    // Phone-book entries {name, number, company}, in table order from row 1.
    void Book(std::initializer_list<std::vector<std::string>> entries) {
        std::size_t row = 1;
        for (const auto& entry : entries) {
            if (row > 1) phoneBook.InsertEntry(row);
            phoneBook.SetCell(PHONE_BOOK_NAME, row, entry[0]);
            phoneBook.SetCell(PHONE_BOOK_NUMBER, row, entry[1]);
            phoneBook.SetCell(PHONE_BOOK_COMPANY, row, entry[2]);
            ++row;
        }
    }

    std::string CallsLog() const { return testsupport::ReadFile(folder.File(kCallLogFileName)); }

    testsupport::TempFolder folder;
    Journal journal;
    TSettings settings;
    LiveCallGrid live;
    CallLogTable log;
    PhoneBookTable phoneBook;
    FakeClock clock;
    RecordingLineSide lineSide{journal};
    RecordingWindow window{journal, log, folder.File(kCallLogFileName)};
    // The listeners as the program adds them: what tells others first, the
    // pop-up last.
    CallEventPublisher publisher;
    CallEventPublisher::ListenerId recorder =
        publisher.Add("recorder", [this](const CallEvent& event) { window.CallEventMade(event); });
    CallEventPublisher::ListenerId popup = publisher.Add(
        "pop-up", CallerPopupOnRing(settings, [this](const std::string& caption, const std::string& name,
                                                     const std::string& number, const std::string& company) {
            window.ShowPopup(caption, name, number, company);
        }));
    // Named from the phone book alone until a test gives a country or contacts.
    CallerNames names{phoneBook};
    CallHandler handler{settings, live,  log,       names, window, lineSide, clock,
                        window,   publisher, [this] { return window.networkName; }};
};

}  // namespace calltest
