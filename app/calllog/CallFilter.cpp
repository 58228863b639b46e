#include "app/calllog/CallFilter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace {

// Windows-1252 capital letters and their small letters: ASCII, the accented
// letters of Latin-1 (but not the multiplication sign) and the four letters
// in the 0x80 to 0x9F block.
constexpr std::array<unsigned char, 256> MakeFoldTable() {
    std::array<unsigned char, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i) table[i] = static_cast<unsigned char>(i);
    for (std::size_t c = 'A'; c <= 'Z'; ++c) table[c] = static_cast<unsigned char>(c + 32);
    for (std::size_t c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) table[c] = static_cast<unsigned char>(c + 32);
    }
    table[0x8A] = 0x9A;  // S with caron
    table[0x8C] = 0x9C;  // OE
    table[0x8E] = 0x9E;  // Z with caron
    table[0x9F] = 0xFF;  // Y with diaeresis
    return table;
}

constexpr std::array<unsigned char, 256> kFold = MakeFoldTable();

char Fold(char c) { return static_cast<char>(kFold[static_cast<unsigned char>(c)]); }

bool IsSeparator(char c) { return c == ' ' || c == '-' || c == '.' || c == '(' || c == ')'; }

// The typed text without separators when it is a number being typed: digits,
// a leading +, separators; empty otherwise.
std::string TypedDigits(std::string_view typed) {
    std::string digits;
    for (char c : typed) {
        if (IsSeparator(c)) continue;
        if ((c >= '0' && c <= '9') || (c == '+' && digits.empty())) {
            digits += c;
        } else {
            return {};
        }
    }
    return digits == "+" ? std::string() : digits;
}

// The number's key without an extension, the form the user types.
std::string_view WithoutExtension(std::string_view key) { return key.substr(0, key.find(';')); }

// Past this many numbers the forms worked out before are dropped, so that a
// long session over a large log keeps a bounded memory.
constexpr std::size_t kMaxShapes = 200000;

}  // namespace

std::string FoldCase(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = Fold(c);
    return folded;
}

bool ContainsFolded(std::string_view haystack, std::string_view foldedNeedle) {
    if (foldedNeedle.empty()) return true;
    const auto found = std::search(haystack.begin(), haystack.end(), foldedNeedle.begin(), foldedNeedle.end(),
                                   [](char h, char n) { return Fold(h) == n; });
    return found != haystack.end();
}

CallFilter::CallFilter(NumberForms forms) : forms_(std::move(forms)) {}

void CallFilter::SetText(std::string_view typed) {
    while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
    while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
    folded_ = FoldCase(typed);
    digits_ = forms_.HasCountry() ? TypedDigits(typed) : std::string();
    typedKey_ = digits_.empty() ? std::string() : forms_.NumberKey(typed);
}

void CallFilter::UsePrepared(std::shared_ptr<const PreparedNumberForms> prepared) {
    if (prepared && prepared->Country() != forms_.Country()) return;
    prepared_ = std::move(prepared);
}

const NumberForms::WrittenForms& CallFilter::FormsOf(std::string_view number) const {
    if (prepared_) {
        if (const NumberForms::WrittenForms* forms = prepared_->Find(number)) return *forms;
    }
    if (const auto found = shapes_.find(number); found != shapes_.end()) return found->second;
    if (shapes_.size() >= kMaxShapes) shapes_.clear();
    return shapes_.emplace(std::string(number), forms_.FormsOf(number)).first->second;
}

bool CallFilter::Matches(std::string_view number, std::string_view name, std::string_view company) const {
    if (folded_.empty()) return true;
    if (ContainsFolded(number, folded_) || ContainsFolded(name, folded_) || ContainsFolded(company, folded_)) {
        return true;
    }
    if (digits_.empty()) return false;
    // The number as written but for its separators, then its other forms:
    // digits typed with a + are looked for in the international form, other
    // digits in the national form, a complete number is compared whole.
    if (DigitsKey(number).find(digits_) != std::string::npos) return true;
    const NumberForms::WrittenForms& forms = FormsOf(number);
    if (digits_.front() == '+') {
        if (WithoutExtension(forms.key).find(digits_) != std::string_view::npos) return true;
    } else if (forms.national.find(digits_) != std::string::npos) {
        return true;
    }
    return !typedKey_.empty() && typedKey_ == forms.key;
}
