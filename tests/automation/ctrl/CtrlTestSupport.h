/*
 * A test drives a CTaviCtrl through these helpers. RecordingSite turns each fired event into a
 * line of text so a whole run can be compared as one list. ScriptedFactory gives the control
 * ScriptedLink objects that all share one LinkScript, so the test scripts their results and reads
 * back call counts and dialled numbers after the links are gone. The Deliver helpers build
 * malloc'd notices and pass them to OnDeviceEvent the way the device link would.
 */
#pragma once
// Test doubles for the control: a site that records what the control fires,
// a link whose results a test scripts, and builders for posted notices.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "control/automation/ControlSite.h"
#include "control/automation/LinkDriver.h"
#include "control/automation/TaviCtrl.h"
#include "control/callerid/CallRecord.h"
#include "control/link/DeviceNotice.h"

class RecordingSite : public ControlSite {
public:
    // Each Fire method records the event name, a space and its argument, for example
    // "StatusChanged 3".
    void FirePhoneNumberChanged(const char* phoneNumber) override {
        Record(std::string("PhoneNumberChanged ") + phoneNumber);
    }
    void FireStatusChanged(std::int16_t status) override { Record("StatusChanged " + std::to_string(status)); }
    void FireDialedChar(const char* dialedChar) override { Record(std::string("DialedChar ") + dialedChar); }
    void FireEventChanged(std::int16_t eventCode) override { Record("EventChanged " + std::to_string(eventCode)); }
    void FireKeptCallArrived(std::int16_t slot) override { Record("KeptCallArrived " + std::to_string(slot)); }
    void FireKeptCallsRead(std::int16_t result) override { Record("KeptCallsRead " + std::to_string(result)); }
    // Kept apart from events, which tests of the original events compare whole.
    void FireDialAnswered(std::int16_t answer) override { answers.push_back("DialAnswered " + std::to_string(answer)); }
    void FireHangupAnswered(std::int16_t answer) override {
        answers.push_back("HangupAnswered " + std::to_string(answer));
    }
    void InvalidateControl() override { ++redraws; }
    void SetModifiedFlag() override { ++modified; }
    void ShowModalDialog(const DialogResource& dialog) override { dialogsShown.push_back(dialog.id); }

    // std::exchange returns the recorded events and leaves the list empty, so each check sees only
    // what fired since the last take.
    std::vector<std::string> TakeEvents() { return std::exchange(events, {}); }

    // An event whose text begins with throwOn is recorded, then its handler
    // throws, as a host's handler may.
    std::string throwOn;
    std::vector<std::string> events;
    std::vector<std::string> answers;
    std::vector<int> dialogsShown;
    int redraws = 0;
    int modified = 0;

private:
    void Record(const std::string& event) {
        events.push_back(event);
        // rfind from position 0 is a prefix test. An empty throwOn never throws.
        if (!throwOn.empty() && event.rfind(throwOn, 0) == 0) throw std::runtime_error("handler of " + event);
    }
};

// What a scripted link did and what it answers. Results are taken from the
// front of each queue; an empty queue answers with the default.
struct LinkScript {
    // The first group of fields scripts answers; the fields from linksMade on record what the
    // control did.
    std::deque<int> clockResults;
    int clockDefault = 0;
    std::deque<int> requestResults;
    int requestDefault = 0;
    std::deque<int> hangupResults;
    int hangupDefault = 0;
    // A non-zero dialResult fails every SendDial with that value, and failed dials are not
    // recorded.
    int dialResult = 0;

    int linksMade = 0;
    // linksAlive rises and falls with each ScriptedLink's lifetime, so it returns to 0 once the
    // control has destroyed its links.
    int linksAlive = 0;
    int clockCalls = 0;
    int requestCalls = 0;
    int closeCalls = 0;
    int hangups = 0;
    bool opened = false;
    std::string portName;
    std::vector<std::string> dialled;
    // This is the owner passed to the most recent factory call.
    LinkOwner* owner = nullptr;
};

class ScriptedLink final : public LinkDriver {
public:
    // The link holds a reference, so the script must outlive it.
    explicit ScriptedLink(LinkScript& script) : script_(script) { ++script_.linksAlive; }
    ~ScriptedLink() override { --script_.linksAlive; }

    int SetComPortName(const char* name) override {
        script_.portName = name;
        return 0;
    }
    int OpenLink() override {
        script_.opened = true;
        return 0;
    }
    int CloseLink() override {
        ++script_.closeCalls;
        return 0;
    }
    int SendClock() override {
        ++script_.clockCalls;
        return Next(script_.clockResults, script_.clockDefault);
    }
    int SendDial(const char* number) override {
        if (script_.dialResult != 0) return script_.dialResult;
        script_.dialled.emplace_back(number);
        return 0;
    }
    int SendHangup() override {
        const int result = Next(script_.hangupResults, script_.hangupDefault);
        // Only successful hangups are counted, while every SendHangup still takes a scripted
        // result.
        if (result == 0) ++script_.hangups;
        return result;
    }
    int RequestStoredCall() override {
        // Each request is counted whatever result it answers with.
        ++script_.requestCalls;
        return Next(script_.requestResults, script_.requestDefault);
    }

private:
    // Example: with clockResults {5} and clockDefault 0, the first SendClock returns 5 and every
    // later one returns 0.
    static int Next(std::deque<int>& results, int fallback) {
        if (results.empty()) return fallback;
        const int r = results.front();
        results.pop_front();
        return r;
    }
    LinkScript& script_;
};

inline LinkFactory ScriptedFactory(LinkScript& script) {
    // The lambda captures the script by reference, so the script must outlive the factory and
    // every link it makes.
    return [&script](LinkOwner* owner) -> std::unique_ptr<LinkDriver> {
        ++script.linksMade;
        script.owner = owner;
        return std::make_unique<ScriptedLink>(script);
    };
}

// A notice as the device link allocates it: the payload copy holds length
// bytes (plus one spare, as the link allocates).
inline DeviceNotice* MakeNotice(std::int32_t code, const void* payload = nullptr, std::size_t length = 0,
                                std::int32_t osError = 0) {
    auto* notice = static_cast<DeviceNotice*>(std::malloc(sizeof(DeviceNotice)));
    notice->code = code;
    // The spare byte is allocated even when length is 0.
    notice->data = std::malloc(length + 1);
    notice->osError = osError;
    // When length is 0 the copy is skipped, so a null payload is allowed then.
    if (length != 0) std::memcpy(notice->data, payload, length);
    return notice;
}

// An error or information text, with the errno the link put beside it.
inline DeviceNotice* MakeTextNotice(const std::string& text, std::int32_t osError = 0) {
    // This uses code 0 and copies only the text's bytes, with no terminator.
    return MakeNotice(0, text.data(), text.size(), osError);
}

struct RecordTexts {
    std::string number, time, name, nameAbsence, messages;
};

inline CallRecord MakeRecord(std::int32_t kind, const RecordTexts& t) {
    // r{} zeroes every byte, so bytes not covered by a copied text stay zero. SetKind runs after
    // all the texts are placed.
    CallRecord r{};
    auto put = [&r](std::size_t offset, const std::string& s) { std::memcpy(r.bytes + offset, s.data(), s.size()); };
    put(CALL_RECORD_NUMBER, t.number);
    put(CALL_RECORD_TIME, t.time);
    put(CALL_RECORD_NAME, t.name);
    put(CALL_RECORD_NAME_ABSENCE, t.nameAbsence);
    put(CALL_RECORD_MESSAGES, t.messages);
    r.SetKind(kind);
    return r;
}

inline void Deliver(CTaviCtrl& ctrl, std::int32_t code, const void* payload = nullptr, std::size_t length = 0) {
    // The payload length is also passed as OnDeviceEvent's second argument.
    ctrl.OnDeviceEvent(MakeNotice(code, payload, length), static_cast<std::uint32_t>(length));
}

inline void DeliverRecord(CTaviCtrl& ctrl, const CallRecord& record) {
    // The whole byte array of the record is sent as the payload of a DEVICE_EVENT_CALL notice.
    Deliver(ctrl, DEVICE_EVENT_CALL, record.bytes, sizeof record.bytes);
}

inline void DeliverCounts(CTaviCtrl& ctrl, std::uint8_t incoming, std::uint8_t outgoing, std::uint8_t lost) {
    // The payload is three bytes, in the order incoming, outgoing, lost.
    const std::uint8_t counts[3] = {incoming, outgoing, lost};
    Deliver(ctrl, DEVICE_EVENT_COUNTS, counts, sizeof counts);
}
