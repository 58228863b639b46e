// blocklist.txt and allowlist.txt from any bytes: every rule read is a rule
// the matcher can use, and adding or removing a rule keeps every other rule
// of the file as it was. The first byte says whether a country is set (odd)
// or not; the rest is the file.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "app/blocking/ListEditing.h"
#include "app/blocking/ListReader.h"
#include "app/blocking/ListText.h"
#include "app/blocking/RuleMatch.h"
#include "app/files/UserError.h"

namespace {

std::optional<std::string> ToNational(std::string_view digits) {
    if (digits.starts_with("44")) return "0" + std::string(digits.substr(2));
    return "00" + std::string(digits);
}

void Check(bool condition) {
    if (!condition) std::abort();
}

bool SameRules(const std::vector<ListRule>& a, const std::vector<ListRule>& b, bool withLabels = true) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!a[i].SameNumber(b[i]) || (withLabels && a[i].label != b[i].label)) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const ToNationalForm country = (data[0] & 1) != 0 ? ToNationalForm(ToNational) : ToNationalForm();
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    const RuleList list = ReadRuleList(bytes, country);
    std::size_t lastLine = 0;
    for (const ListRule& rule : list.rules) {
        Check(!rule.digits.empty() && rule.digits.size() <= kMaximumRuleDigits);
        Check(rule.digits.find_first_not_of("0123456789") == std::string::npos);
        Check(!rule.prefix || rule.digits.size() >= kMinimumPrefixDigits);
        Check(rule.line > lastLine);
        lastLine = rule.line;
        // A number with the rule's digits is held by this rule or a closer one
        // (looked at for the first rules only: each look goes over all).
        if (rule.line > 200) continue;
        const ListRule* found = FindMatchingRule(list.rules, rule.digits);
        Check(found != nullptr && (found->digits == rule.digits || found->prefix));
    }
    for (const ListProblem& problem : list.problems) Check(!problem.reason.empty() && problem.line > 0);

    // Adding a number keeps every rule before it; the new one comes last
    // unless its number was there already.
    try {
        const std::string added = AddRuleToListBytes(bytes, "01632 960999", "Fuzz", country);
        const RuleList after = ReadRuleList(added, country);
        const bool present = FindMatchingRule(list.rules, "01632960999") != nullptr &&
                             FindMatchingRule(list.rules, "01632960999")->digits == "01632960999";
        if (!present) {
            Check(after.rules.size() == list.rules.size() + 1);
            Check(SameRules({after.rules.begin(), after.rules.end() - 1}, list.rules));
            Check(after.rules.back().digits == "01632960999" && after.rules.back().label == "Fuzz");
        }
    } catch (const UserError&) {
        std::abort();  // the number is always a good rule
    }

    // Removing the first rule takes every line of that rule and nothing else.
    if (!list.rules.empty()) {
        const ListRule first = list.rules.front();
        const auto removed = RemoveRuleFromListBytes(bytes, first, country);
        Check(removed.has_value());
        std::vector<ListRule> expected;
        for (const ListRule& rule : list.rules) {
            if (!rule.SameNumber(first)) expected.push_back(rule);
        }
        // Without the removed lines a Windows-1252 file can happen to be valid
        // UTF-8, which reads its other labels differently; the numbers stay.
        const bool sameEncoding = DetectListEncoding(bytes) == DetectListEncoding(*removed);
        Check(SameRules(ReadRuleList(*removed, country).rules, expected, sameEncoding));
    }
    return 0;
}
