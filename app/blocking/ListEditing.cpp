/*
 * Edits list bytes by finding the lines that hold a rule, reading each split line the way the
 * reader does and comparing with SameNumber. It then splices new text between the untouched byte
 * ranges. Adding checks the typed number first, turns a repeat of the same rule into a relabel,
 * and otherwise appends a line in the file's encoding and line break.
 */
#include "app/blocking/ListEditing.h"

#include <functional>
#include <variant>

#include "app/blocking/ListReader.h"
#include "app/blocking/ListText.h"
#include "app/blocking/NumberDigits.h"
#include "app/files/FileIo.h"
#include "app/files/UserError.h"

namespace {


// Only spaces and TABs are stripped, so a CR or other control byte stays and fails the LabelStart
// check.
std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Where the label of a raw line begins (the TAB itself when there is one):
// the number part is ASCII in either encoding, so the raw bytes tell.
std::size_t LabelStart(std::string_view line) {
    // For "0171 123*\tHome" the scan stops at index 9, the TAB; for "0171 x" it stops at 5.
    std::size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        const bool numberChar = (c >= '0' && c <= '9') || IsNumberSeparator(c) || c == '+' || c == '*';
        if (c == '\t' || !numberChar) break;
        ++i;
    }
    return i;
}

// Calls `visit` with each line that holds `rule`'s number.
void ForEachLineOf(std::string_view bytes, const ListRule& rule, const ToNationalForm& toNational,
                   const std::function<void(const ListLine&)>& visit) {
    // The encoding is judged once on the whole file, as ReadRuleList does, so each line decodes as
    // it did when the rules were read.
    const ListEncoding encoding = DetectListEncoding(bytes);
    for (const ListLine& line : SplitListLines(bytes)) {
        const auto read =
            ReadListLine(DecodeListLine(bytes.substr(line.begin, line.end - line.begin), encoding), toNational);
        const auto* held = std::get_if<ListRule>(&read);
        // Lines are visited in file order, which the splicing callers need so that `kept` only
        // rises.
        if (held && held->SameNumber(rule)) visit(line);
    }
}

std::string LabelledLine(std::string_view number, std::string_view label, ListEncoding encoding) {
    std::string line(number);
    // The TAB keeps the label apart from the number even when the label begins with a digit, which
    // would otherwise be read as part of the number.
    if (!label.empty()) line += "\t" + EncodeListText(label, encoding);
    return line;
}

std::optional<std::string> ReadIfPresent(const std::string& path) {
    if (!PathExists(path)) return std::nullopt;
    return ReadFileBytes(path);
}

}  // namespace

std::string AddRuleToListBytes(std::string_view bytes, std::string_view number, std::string_view label,
                               const ToNationalForm& toNational) {
    const std::string written(TrimBlanks(number));
    const std::string cleanLabel = CleanListLabel(label);
    const std::string quoted = "\"" + written + "\"";
    // This is checked on the raw text because ReadListLine would take trailing text as a label
    // rather than refuse it.
    if (LabelStart(written) != written.size())
        throw UserError(quoted + " cannot go on the list: a number holds only digits, spaces, \"-\", \".\", "
                        "brackets, a leading \"+\" and a trailing \"*\".");
    const auto read = ReadListLine(written, toNational);
    if (const auto* problem = std::get_if<ListProblem>(&read))
        throw UserError(quoted + " cannot go on the list. " + problem->reason);
    const auto* rule = std::get_if<ListRule>(&read);
    // Only an empty number gets here, since '#' and other text already failed the LabelStart
    // check.
    if (!rule) throw UserError("There is no number to put on the list.");

    bool held = false;
    ForEachLineOf(bytes, *rule, toNational, [&](const ListLine&) { held = true; });
    if (held) {
        // With the same rule and no new label, the bytes come back unchanged, so the file is not
        // rewritten.
        if (cleanLabel.empty()) return std::string(bytes);
        return ChangeRuleLabelInListBytes(bytes, *rule, cleanLabel, toNational).value_or(std::string(bytes));
    }

    const ListEncoding encoding = bytes.empty() ? ListEncoding::Utf8 : DetectListEncoding(bytes);
    const std::string_view lineBreak = LineBreakOf(bytes);
    std::string out(bytes);
    // A last line without a break gets one first, else the rule would join it; for example, "123"
    // becomes "123\n456\n".
    if (!out.empty() && out.back() != '\n') out += lineBreak;
    out += LabelledLine(written, cleanLabel, encoding);
    out += lineBreak;
    return out;
}

std::optional<std::string> RemoveRuleFromListBytes(std::string_view bytes, const ListRule& rule,
                                                   const ToNationalForm& toNational) {
    std::string out;
    std::size_t kept = 0;  // bytes before this offset are decided
    bool removed = false;
    // Each matching line goes with its break: the bytes from `kept` to its start are copied and
    // `kept` jumps to `line.next`. Byte-order marks before `line.begin` are copied, so they pass
    // to the next line.
    ForEachLineOf(bytes, rule, toNational, [&](const ListLine& line) {
        out.append(bytes.substr(kept, line.begin - kept));
        kept = line.next;
        removed = true;
    });
    if (!removed) return std::nullopt;
    out.append(bytes.substr(kept));
    return out;
}

std::optional<std::string> ChangeRuleLabelInListBytes(std::string_view bytes, const ListRule& rule,
                                                      std::string_view label, const ToNationalForm& toNational) {
    const ListEncoding encoding = DetectListEncoding(bytes);
    const std::string cleanLabel = CleanListLabel(label);
    std::string out;
    std::size_t kept = 0;
    bool changed = false;
    ForEachLineOf(bytes, rule, toNational, [&](const ListLine& line) {
        const std::string_view text = bytes.substr(line.begin, line.end - line.begin);
        // The number keeps its written spelling up to the label, with trailing spaces dropped; for
        // example, "0171 123 Home" keeps "0171 123".
        std::string_view number = text.substr(0, LabelStart(text));
        while (!number.empty() && number.back() == ' ') number.remove_suffix(1);
        out.append(bytes.substr(kept, line.begin - kept));
        out += LabelledLine(number, cleanLabel, encoding);
        // `kept` moves only to `line.end`, so the line's own break stays as it was.
        kept = line.end;
        changed = true;
    });
    if (!changed) return std::nullopt;
    out.append(bytes.substr(kept));
    return out;
}

void AddRuleToListFile(const std::string& path, std::string_view number, std::string_view label,
                       const ToNationalForm& toNational) {
    const std::string before = ReadIfPresent(path).value_or(std::string());
    const std::string after = AddRuleToListBytes(before, number, label, toNational);
    // Skipping an unchanged write leaves the file's stat untouched, so the watchers do not read it
    // again.
    if (after != before || !PathExists(path)) WriteFileAtomically(path, after);
}

bool RemoveRuleFromListFile(const std::string& path, const ListRule& rule, const ToNationalForm& toNational) {
    const auto before = ReadIfPresent(path);
    if (!before) return false;
    const auto after = RemoveRuleFromListBytes(*before, rule, toNational);
    if (!after) return false;
    WriteFileAtomically(path, *after);
    return true;
}

bool ChangeRuleLabelInListFile(const std::string& path, const ListRule& rule, std::string_view label,
                               const ToNationalForm& toNational) {
    const auto before = ReadIfPresent(path);
    if (!before) return false;
    const auto after = ChangeRuleLabelInListBytes(*before, rule, label, toNational);
    if (!after) return false;
    // True because the rule was found, even when the label was already the same and nothing was
    // written.
    if (*after != *before) WriteFileAtomically(path, *after);
    return true;
}
