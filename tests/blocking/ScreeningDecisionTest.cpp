/*
 * Checks the verdict, reason and label that ScreenIncomingCall gives for combinations of facts and
 * settings. It also checks that FactsOfNumber fills those facts from an allow list and a block
 * list, and sorts the decoder's special number texts into kinds. The first test is a table in
 * which every reason to ring must win over a block: line in use, switched off, phone book,
 * contact, allow rule and an unreadable allow list. A refusal carries its rule's label, or Blocked
 * Caller when the rule has none or a switch refused the call.
 */
#include <gtest/gtest.h>

#include "app/blocking/ListReader.h"
#include "app/blocking/ScreeningDecision.h"

namespace {

using Kind = IncomingNumberKind;
using Reason = ScreeningReason;
using Verdict = ScreeningVerdict;

TEST(ScreeningDecision, EveryReasonToRingComesBeforeAnyReasonToRefuse) {
    // labelled and allowed share digits but differ in label, so a block and an allow can describe
    // the same number.
    const ListRule labelled{"01632960333", false, "Survey", 1};
    const ListRule unlabelled{"0800", true, "", 2};
    const ListRule allowed{"01632960333", false, "", 1};
    // A default BlockingSettings must have blocking enabled and the withheld switch off, as the
    // listed and withheld rows using standard show.
    const BlockingSettings standard;
    const BlockingSettings both{.enabled = true, .withheld = true, .unavailable = true};
    // off keeps both switches on, so only enabled being false explains the Ring in the
    // switched-off row.
    const BlockingSettings off{.enabled = false, .withheld = true, .unavailable = true};
    struct Case {
        const char* what;
        ScreeningFacts facts;
        BlockingSettings settings;
        Verdict verdict;
        Reason reason;
        const char* label;
    };
    // Pairs of rows fix the order of the rules. Line in use beats the phone book; the book and a
    // contact each beat an allow rule; an allow rule beats a block rule; an unreadable allow list
    // rings even a listed number. A withheld call rings while the handset is off hook even with
    // its switch on.
    const Case cases[] = {
        {"listed", {.blockRule = &labelled}, standard, Verdict::Block, Reason::BlockListed, "Survey"},
        {"listed by a prefix without label", {.blockRule = &unlabelled}, standard, Verdict::Block,
         Reason::BlockListed, "Blocked Caller"},
        {"not listed", {}, standard, Verdict::Ring, Reason::NotListed, ""},
        {"switched off", {.blockRule = &labelled}, off, Verdict::Ring, Reason::SwitchedOff, ""},
        {"handset off hook", {.lineInUse = true, .blockRule = &labelled}, standard, Verdict::Ring,
         Reason::LineInUse, ""},
        {"line in use beats the book", {.lineInUse = true, .phoneBookNames = true}, standard, Verdict::Ring,
         Reason::LineInUse, ""},
        {"book wins", {.phoneBookNames = true, .allowRule = &allowed, .blockRule = &labelled}, standard,
         Verdict::Ring, Reason::NamedInPhoneBook, ""},
        {"contact wins", {.contactNames = true, .allowRule = &allowed, .blockRule = &labelled}, standard,
         Verdict::Ring, Reason::NamedByContact, ""},
        {"allow wins", {.allowRule = &allowed, .blockRule = &labelled}, standard, Verdict::Ring, Reason::Allowed,
         ""},
        {"allow list unreadable", {.allowListUnreadable = true, .blockRule = &labelled}, standard, Verdict::Ring,
         Reason::AllowListUnreadable, ""},
        {"withheld, switch off", {.kind = Kind::Withheld}, standard, Verdict::Ring, Reason::NotListed, ""},
        {"withheld, switch on", {.kind = Kind::Withheld}, both, Verdict::Block, Reason::WithheldSwitch,
         "Blocked Caller"},
        {"withheld while the handset is off hook", {.lineInUse = true, .kind = Kind::Withheld}, both,
         Verdict::Ring, Reason::LineInUse, ""},
        {"unavailable, switch off", {.kind = Kind::Unavailable},
         {.enabled = true, .withheld = true, .unavailable = false}, Verdict::Ring, Reason::NotListed, ""},
        {"unavailable, switch on", {.kind = Kind::Unavailable}, both, Verdict::Block, Reason::UnavailableSwitch,
         "Blocked Caller"},
        {"another reason is never refused", {.kind = Kind::OtherReason}, both, Verdict::Ring, Reason::NotListed,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Screening screening = ScreenIncomingCall(c.facts, c.settings);
        EXPECT_EQ(screening.verdict, c.verdict);
        EXPECT_EQ(screening.reason, c.reason);
        // Label is empty on every Ring; on a Block it is the rule's label or Blocked Caller.
        EXPECT_EQ(screening.label, c.label);
    }
}

TEST(ScreeningDecision, FactsOfANumberComeFromBothListsAndTheReasonTexts) {
    // The allow list holds one exact number; the block list holds a prefix labelled Area and an
    // exact number labelled Sales.
    const RuleList allow = ReadRuleList("01632 960333\n", {});
    const RuleList block = ReadRuleList("01632*\tArea\n07700900555\tSales\n", {});

    // The number is on both lists, and FactsOfNumber returns both rules with the matching prefix's
    // label.
    const ScreeningFacts both = FactsOfNumber("01632960333", allow.rules, block.rules);
    ASSERT_NE(both.allowRule, nullptr);
    ASSERT_NE(both.blockRule, nullptr);
    EXPECT_EQ(both.blockRule->label, "Area");
    // Empty braces give default settings, and the allow rule makes the call ring despite the block
    // rule.
    EXPECT_EQ(ScreenIncomingCall(both, {}).verdict, Verdict::Ring);

    // Only the block list holds this number, so default settings refuse it with the exact rule's
    // label.
    const Screening sales = ScreenIncomingCall(FactsOfNumber("07700900555", allow.rules, block.rules), {});
    EXPECT_EQ(sales.verdict, Verdict::Block);
    EXPECT_EQ(sales.label, "Sales");

    struct Case {
        const char* number;
        Kind kind;
    };
    // The decoder's texts for withheld, unavailable and other reasons map to their own kinds, and
    // an ordinary number maps to Number.
    const Case kinds[] = {
        {"Number Withheld", Kind::Withheld},
        {"Number Unavailable", Kind::Unavailable},
        {"Other RADN reason", Kind::OtherReason},
        {"01632960333", Kind::Number},
    };
    for (const Case& c : kinds) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(FactsOfNumber(c.number, allow.rules, block.rules).kind, c.kind);
    }
}

}  // namespace
