/*
 * Turns an incoming number into screening facts, then those facts and the settings into a ring or
 * block verdict. FactsOfNumber sorts the text into a kind and looks up both rule lists only for a
 * real number. ScreenIncomingCall then goes through its checks in a fixed order and stops at the
 * first that applies.
 */
#include "app/blocking/ScreeningDecision.h"

#include "app/blocking/RuleMatch.h"

IncomingNumberKind KindOfIncomingNumber(std::string_view number) {
    // The reason texts the caller-ID decoder puts where the number would stand.
    if (number == "Number Withheld") return IncomingNumberKind::Withheld;
    if (number == "Number Unavailable") return IncomingNumberKind::Unavailable;
    if (number == "Other RADN reason") return IncomingNumberKind::OtherReason;
    return IncomingNumberKind::Number;
}

ScreeningFacts FactsOfNumber(std::string_view number, const std::vector<ListRule>& allowRules,
                             const std::vector<ListRule>& blockRules) {
    ScreeningFacts facts;
    facts.kind = KindOfIncomingNumber(number);
    // Reason texts are never looked up in the lists, so a withheld or unavailable call is refused
    // only by its switch.
    if (facts.kind == IncomingNumberKind::Number) {
        facts.allowRule = FindMatchingRule(allowRules, number);
        facts.blockRule = FindMatchingRule(blockRules, number);
    }
    return facts;
}

Screening ScreenIncomingCall(const ScreeningFacts& facts, const BlockingSettings& settings) {
    auto ring = [](ScreeningReason reason) { return Screening{ScreeningVerdict::Ring, reason, {}}; };
    auto block = [](ScreeningReason reason, const std::string& label) {
        // A block rule with an empty label is shown as kBlockedCaller.
        return Screening{ScreeningVerdict::Block, reason, label.empty() ? std::string(kBlockedCaller) : label};
    };
    if (!settings.enabled) return ring(ScreeningReason::SwitchedOff);
    if (facts.lineInUse) return ring(ScreeningReason::LineInUse);
    if (facts.phoneBookNames) return ring(ScreeningReason::NamedInPhoneBook);
    if (facts.contactNames) return ring(ScreeningReason::NamedByContact);
    if (facts.allowListUnreadable) return ring(ScreeningReason::AllowListUnreadable);
    // Checked before the block rule, so a number in both lists rings.
    if (facts.allowRule) return ring(ScreeningReason::Allowed);
    if (facts.blockRule) return block(ScreeningReason::BlockListed, facts.blockRule->label);
    if (facts.kind == IncomingNumberKind::Withheld && settings.withheld)
        return block(ScreeningReason::WithheldSwitch, {});
    if (facts.kind == IncomingNumberKind::Unavailable && settings.unavailable)
        return block(ScreeningReason::UnavailableSwitch, {});
    // OtherReason calls, and withheld or unavailable calls whose switch is off, end here and ring.
    return ring(ScreeningReason::NotListed);
}
