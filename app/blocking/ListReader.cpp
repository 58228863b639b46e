/*
 * Turns list text into rules. ReadListLine classifies one decoded line by splitting off the
 * number, taking off its '+', '*' and "00" marks, keeping the digits and passing an international
 * number through ToNationalForm. ReadRuleList splits a file's bytes, decodes each line in the
 * file's encoding and numbers the results.
 */
#include "app/blocking/ListReader.h"

#include "app/blocking/ListText.h"
#include "app/blocking/NumberDigits.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// Characters that may stand in the number part of a line.
bool IsNumberCharacter(char c) {
    return (c >= '0' && c <= '9') || IsNumberSeparator(c) || c == '+' || c == '*';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}


// The line is 0 here; ReadRuleList sets it.
ListProblem Problem(std::string reason) { return {0, std::move(reason)}; }

}  // namespace

std::variant<ListRule, NoRule, ListProblem> ReadListLine(std::string_view line, const ToNationalForm& toNational) {
    const std::string_view trimmed = Trim(line);
    // This works on the trimmed text, so an indented '#' is a comment too.
    if (trimmed.empty() || trimmed.front() == '#') return NoRule{};

    // The scan runs on the untrimmed line, and a leading TAB ends it at once, so such a line has
    // no number part.
    std::size_t labelStart = 0;
    while (labelStart < line.size() && line[labelStart] != '\t' && IsNumberCharacter(line[labelStart])) ++labelStart;
    std::string_view number = Trim(line.substr(0, labelStart));
    std::string label;
    if (labelStart < line.size()) {
        // A TAB separator is dropped; any other stopping character becomes the label's first.
        const std::size_t from = line[labelStart] == '\t' ? labelStart + 1 : labelStart;
        label = CleanListLabel(line.substr(from));
    }

    if (number.empty()) return Problem("There is no number at the start of the line.");
    bool international = false;
    if (number.front() == '+') {
        international = true;
        number.remove_prefix(1);
    }
    bool prefix = false;
    // The '*' is taken off after the '+', so "+44 20*" is an international prefix.
    if (!number.empty() && number.back() == '*') {
        prefix = true;
        number.remove_suffix(1);
    }
    // Any '+' or '*' still left is out of place, for example in "12+34", or in "1*2*" once its
    // last '*' is gone.
    if (number.find('+') != std::string_view::npos) return Problem("A \"+\" may only begin the number.");
    if (number.find('*') != std::string_view::npos)
        return Problem("A \"*\" may only end the number, to make it a prefix.");
    std::string digits;
    for (char c : number) {
        if (c >= '0' && c <= '9') digits += c;
    }
    if (digits.empty()) return Problem("There is no number at the start of the line.");
    // This is checked again after the national form, whose digits may be fewer than those written.
    if (prefix && digits.size() < kMinimumPrefixDigits)
        return Problem("A prefix needs at least 4 digits before the \"*\".");
    // "00" counts only without a '+', so "+0044" passes its zeros on to ToNationalForm.
    if (!international && digits.starts_with("00")) {
        international = true;
        digits.erase(0, 2);
        if (digits.empty()) return Problem("There is no number after the \"00\".");
    }
    if (international) {
        if (!toNational)
            return Problem("A number that begins with \"+\" or \"00\" needs the country to be set ([Numbers] Country).");
        const auto national = toNational(digits);
        // A national form with anything but digits and separators, or with no digits, is refused
        // like no result.
        const auto nationalDigits = national ? DigitsOfNumber(*national) : std::nullopt;
        if (!nationalDigits) return Problem("The international number cannot be turned into this country's form.");
        digits = *nationalDigits;
        if (prefix && digits.size() < kMinimumPrefixDigits)
            return Problem("A prefix needs at least 4 digits before the \"*\".");
    }
    if (digits.size() > kMaximumRuleDigits)
        return Problem("The number has more than " + std::to_string(kMaximumRuleDigits) + " digits.");
    return ListRule{std::move(digits), prefix, std::move(label), 0};
}

RuleList ReadRuleList(std::string_view bytes, const ToNationalForm& toNational) {
    RuleList list;
    const ListEncoding encoding = DetectListEncoding(bytes);
    const std::vector<ListLine> lines = SplitListLines(bytes);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string text = DecodeListLine(bytes.substr(lines[i].begin, lines[i].end - lines[i].begin), encoding);
        auto result = ReadListLine(text, toNational);
        if (auto* rule = std::get_if<ListRule>(&result)) {
            // Lines are counted from 1 over every split line, blanks and comments included, so the
            // number matches an editor's.
            rule->line = i + 1;
            list.rules.push_back(std::move(*rule));
        } else if (auto* problem = std::get_if<ListProblem>(&result)) {
            problem->line = i + 1;
            list.problems.push_back(std::move(*problem));
        }
    }
    return list;
}
