#pragma once
// Whether an incoming call rings or is refused, decided before its row is
// written. A wrong refusal costs the user a real call, so every reason to
// let a call ring comes before any reason to refuse it.
//
// The caller takes the line for a refused call and releases it once; it
// asks this at most once per call and never for an outgoing call, so that a
// call is hung up at most once.

#include <string>
#include <string_view>
#include <vector>

#include "app/blocking/BlockingSettings.h"
#include "app/blocking/ListRule.h"

inline constexpr const char* kBlockedCaller = "Blocked Caller";

// What the number text of an incoming call says: a number, or one of the
// reasons the control gives in its place.
enum class IncomingNumberKind { Number, Withheld, Unavailable, OtherReason };
IncomingNumberKind KindOfIncomingNumber(std::string_view number);

struct ScreeningFacts {
    // The handset is off hook, the unit holds the line or a dial is going on.
    bool lineInUse = false;
    // A phone-book entry has the same number; an address-book contact does.
    bool phoneBookNames = false;
    bool contactNames = false;
    // The allow list exists but could not be read: what it would let ring is
    // unknown, so nothing is refused.
    bool allowListUnreadable = false;
    IncomingNumberKind kind = IncomingNumberKind::Number;
    // The rules that hold the number (FindMatchingRule), nullptr for none.
    // They must outlive the call of ScreenIncomingCall.
    const ListRule* allowRule = nullptr;
    const ListRule* blockRule = nullptr;
};

// The kind of the number and the rules of both lists that hold it.
ScreeningFacts FactsOfNumber(std::string_view number, const std::vector<ListRule>& allowRules,
                             const std::vector<ListRule>& blockRules);

enum class ScreeningVerdict { Ring, Block };

// Why, for the log and for tests.
enum class ScreeningReason {
    SwitchedOff,
    LineInUse,
    NamedInPhoneBook,
    NamedByContact,
    AllowListUnreadable,
    Allowed,
    BlockListed,
    WithheldSwitch,
    UnavailableSwitch,
    NotListed,
};

struct Screening {
    ScreeningVerdict verdict = ScreeningVerdict::Ring;
    ScreeningReason reason = ScreeningReason::NotListed;
    // For a refused call: the rule's label, or "Blocked Caller" without one.
    std::string label;
};

// In this order: blocking switched off, the line in use, a phone-book entry,
// an address-book contact, an unreadable allow list, the allow list: ring.
// Then the block list, or the switch for a withheld or unavailable number:
// refuse. Otherwise ring.
Screening ScreenIncomingCall(const ScreeningFacts& facts, const BlockingSettings& settings);
