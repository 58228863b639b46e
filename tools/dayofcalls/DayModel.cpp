/*
 * Replays an emulator script line by line to work out the rows calls.log must gain. ExpectDay cuts
 * the script at newlines and feeds each line to a Day. The Day keeps the script clock, the time
 * the handset was last lifted, the row still open for timing and the digits dialled so far. It
 * keeps rows oldest first and Finish reverses them once. Incoming rows are named at once from the
 * phone book; outgoing rows are named only at hang-up, after the dialling prefix is taken off.
 */
#include "tools/dayofcalls/DayModel.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace dayofcalls {

namespace {

constexpr std::uint8_t kNoDigit = 0xFF;

std::vector<std::string> Words(std::string_view line) {
    std::istringstream in{std::string(line)};
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// The unit's code for a key of the handset (what the emulator's "dial" sends).
std::uint8_t KeyCode(char key) {
    if (key >= '1' && key <= '9') return static_cast<std::uint8_t>(key - '0');
    if (key == '0') return 10;
    if (key == '*') return 11;
    if (key == '#') return 12;
    throw ScriptError(std::string("not a key of the handset: ") + key);
}

// What a digit code becomes in the number the user sees; "" for nothing.
std::string StoredText(std::uint8_t code) {
    if (code == kNoDigit) return "";
    if (code == 0) return "D";
    if (code == 10) return "0";
    // Other codes become the character 0x30 above them: 1..9 give '1'..'9', 11 gives ';' shown as
    // '*', 12 gives '<' shown as '#', and 16 gives '@', which adds nothing.
    const char c = static_cast<char>(code + 0x30);
    if (c == ';') return "*";
    if (c == '<') return "#";
    if (c == '@') return "";
    return std::string(1, c);
}

std::string WithoutSpacesAndDashes(const std::string& text) {
    std::string out;
    for (const char c : text)
        if (c != ' ' && c != '-') out += c;
    return out;
}

std::uint8_t HexByte(const std::string& word) {
    unsigned value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, 16);
    if (ec != std::errc() || end != word.data() + word.size() || value > 0xFF)
        throw ScriptError("not a hexadecimal byte: " + word);
    return static_cast<std::uint8_t>(value);
}

class Day {
public:
    Day(const std::vector<BookEntry>& book, const DialPrefix& prefix) : book_(book), prefix_(prefix) {}

    void Line(std::string_view line) {
        const std::vector<std::string> w = Words(line);
        // Words splits at any whitespace, so a CR before the newline and extra spaces vanish;
        // empty lines and lines whose first word starts with # are skipped.
        if (w.empty() || w[0].starts_with('#')) return;
        const std::string& verb = w[0];
        if (verb == "sleep" && w.size() == 2) {
            now_ += std::stoll(w[1]);
        } else if (verb == "store") {
            ++day_.storedCalls;
        } else if (verb == "ring" && w.size() >= 2) {
            Incoming(ReceivedNumber(w[1]));
        } else if (verb == "withheld") {
            Incoming("Number Withheld");
        } else if (verb == "unavailable") {
            Incoming("Number Unavailable");
        } else if (verb == "offhook" && w.size() == 1) {
            offHookAt_ = now_;
        } else if (verb == "onhook" && w.size() == 1) {
            OnHook();
        } else if (verb == "dial" && w.size() == 2) {
            for (const char key : w[1]) Digit(KeyCode(key));
        } else if (verb == "raw") {
            Raw(w);
        } else if (verb == "counts") {
            // Counts only change what the unit reports at connection time.
        } else {
            throw ScriptError("no expectation for: " + std::string(line));
        }
    }

    ExpectedDay Finish() {
        day_.lengthMs = now_;
        day_.calls.assign(rows_.rbegin(), rows_.rend());
        return std::move(day_);
    }

private:
    ExpectedCall& Row1() { return rows_.back(); }

    void NewRow(const char* call) {
        if (rows_.empty()) day_.firstCallOutgoing = std::string(call) == "OUT";
        ExpectedCall row;
        row.atMs = now_;
        row.call = call;
        rows_.push_back(row);
        callRowOpen_ = true;
    }

    void Incoming(std::string number) {
        // Undoes the 9 that ReceivedNumber puts before a long number starting with 0:
        // "01632960111" arrives as "901632960111" and is looked up as "01632960111";
        // "+441632960888" arrives as " 441632960888" and stays unknown.
        if (number.starts_with('9')) number.erase(0, 1);
        NewRow("IN");
        Row1().number = number;
        Row1().name = "Unknown Caller";
        Row1().company = "Unknown Company";
        for (const BookEntry& e : book_) {
            // The comparison is exact, spaces and dashes included, so "01174960555" does not match
            // the entry written "0117 496 0555".
            if (e.number == number) {
                Row1().name = e.name;
                Row1().company = e.company;
                break;
            }
        }
    }

    void Digit(std::uint8_t code) {
        const std::string stored = StoredText(code);
        // A code that stores nothing neither opens a row nor changes the number, so a dropped key
        // before the first digit leaves no empty OUT row.
        if (stored.empty()) return;
        if (dialled_.empty()) {
            NewRow("OUT");
            outgoingRow_ = rows_.size() - 1;
        }
        dialled_ += stored;
        // The row's number is rewritten with everything dialled since the last hang-up, so a dial
        // split over two lines yields one number.
        rows_[*outgoingRow_].number = dialled_;
    }

    void Raw(const std::vector<std::string>& w) {
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 1; i < w.size(); ++i) bytes.push_back(HexByte(w[i]));
        // Only a dialled-digit status frame is accepted here: nine bytes whose first seven are
        // fixed and whose eighth is the digit code, as DigitFrameHex writes them.
        const bool digitFrame = bytes.size() == 9 && bytes[0] == 0x05 && bytes[1] == 0x06 && bytes[2] == 0xC0 &&
                                bytes[3] == 0 && bytes[4] == 0 && bytes[5] == 0 && bytes[6] == 0;
        if (!digitFrame) throw ScriptError("only digit frames are modelled among raw lines");
        Digit(bytes[7]);
    }

    void OnHook() {
        dialled_.clear();
        // A hang-up times the newest row only while it is still open, measuring from the last
        // offhook; offHookAt_ is never cleared, so this is the latest lift of the day.
        if (callRowOpen_ && !rows_.empty()) {
            if (!offHookAt_) throw ScriptError("a hang-up times a call before the handset was ever lifted");
            Row1().durationMs = now_ - *offHookAt_;
            callRowOpen_ = false;
        }
        if (outgoingRow_) NameOutgoing(rows_[*outgoingRow_]);
        outgoingRow_.reset();
    }

    void NameOutgoing(ExpectedCall& row) {
        std::string number = row.number;
        const bool prefixed = !prefix_.number.empty() && number.starts_with(prefix_.number);
        if (prefixed) number.erase(0, prefix_.number.size());
        for (const BookEntry& e : book_) {
            const std::string entry = WithoutSpacesAndDashes(e.number);
            // A book number matches when it starts the dialled number. "08001608888" starts with
            // "0800160888" from "0800 160 888", so that call is named Bank Helpline; a later match
            // would overwrite an earlier one.
            if (number.starts_with(entry)) {
                row.name = e.name;
                row.company = e.company;
            }
        }
        if (prefixed && prefix_.bracket) row.number = number + " [" + prefix_.number + "]";
    }

    const std::vector<BookEntry>& book_;
    DialPrefix prefix_;
    ExpectedDay day_;
    std::vector<ExpectedCall> rows_;  // oldest first
    std::int64_t now_ = 0;
    std::optional<std::int64_t> offHookAt_;
    std::optional<std::size_t> outgoingRow_;
    bool callRowOpen_ = false;
    std::string dialled_;
};

}  // namespace

std::string ReceivedNumber(std::string_view number) {
    std::string text(number.substr(0, 30));
    int digits = 0;
    for (char& c : text) {
        const bool digit = c >= '0' && c <= '9';
        digits += digit;
        if (!digit && c != '-' && c != ' ' && c != '(' && c != ')') c = ' ';
    }
    // Digits are counted after the cut to 30 bytes; "4960123" has seven digits but no leading 0,
    // so it stays as it is.
    if (digits > 6 && text.starts_with('0')) text.insert(0, "9");
    return text;
}

std::string DigitFrameHex(std::uint8_t code) {
    const std::uint8_t bytes[] = {0x05, 0x06, 0xC0, 0, 0, 0, 0, code};
    unsigned sum = 0;
    std::string text;
    for (const std::uint8_t b : bytes) {
        sum += b;
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", b);
        text += hex;
    }
    char check[3];
    // The last byte makes all nine bytes sum to a multiple of 256: for code 16 the first eight sum
    // to 219 (0xdb), so the check byte is 0x25.
    std::snprintf(check, sizeof check, "%02x", (0x100u - (sum & 0xFFu)) & 0xFFu);
    return text + check;
}

ExpectedDay ExpectDay(std::string_view script, const std::vector<BookEntry>& book, const DialPrefix& prefix) {
    Day day(book, prefix);
    std::size_t start = 0;
    // Running while start <= size reads a last line that has no newline; a script ending in a
    // newline adds one empty line, which Line ignores.
    while (start <= script.size()) {
        std::size_t end = script.find('\n', start);
        if (end == std::string_view::npos) end = script.size();
        day.Line(script.substr(start, end - start));
        start = end + 1;
    }
    return day.Finish();
}

}  // namespace dayofcalls
