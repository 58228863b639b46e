#pragma once
// Automation strings: UTF-16 text with a length prefix, the one text type that
// crosses between a control and its host.
//
// Layout: a 32-bit byte count, then the characters, then a zero character.
// The pointer handed around points at the first character, so the text can
// also be read as a zero-terminated string. A null pointer is the empty text.
//
// Ownership: every automation string is made by AllocAutoString and ended by
// FreeAutoString, whichever side of the boundary holds it last. A text result
// of a call belongs to the caller, who frees it once it has copied it; an
// event's text argument is lent to the sink for the call and freed by the
// side that fired the event.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>

namespace automation {

using AutoString = char16_t*;

namespace detail {
inline std::uint32_t* AutoStringHeader(AutoString s) {
    return reinterpret_cast<std::uint32_t*>(reinterpret_cast<char*>(s) - sizeof(std::uint32_t));
}
}  // namespace detail

// Copies length characters (null chars allowed). Null when out of memory or
// when the text is too long to be counted in the prefix.
inline AutoString AllocAutoString(const char16_t* chars, std::size_t length) {
    constexpr std::size_t kMaxChars = (std::numeric_limits<std::uint32_t>::max() - 8) / sizeof(char16_t);
    if (length > kMaxChars) return nullptr;
    void* block = std::malloc(sizeof(std::uint32_t) + (length + 1) * sizeof(char16_t));
    if (block == nullptr) return nullptr;
    const auto byteCount = static_cast<std::uint32_t>(length * sizeof(char16_t));
    std::memcpy(block, &byteCount, sizeof byteCount);
    auto* text = reinterpret_cast<AutoString>(static_cast<char*>(block) + sizeof(std::uint32_t));
    if (length != 0 && chars != nullptr) std::memcpy(text, chars, length * sizeof(char16_t));
    else if (length != 0) std::memset(text, 0, length * sizeof(char16_t));
    text[length] = u'\0';
    return text;
}

inline AutoString AllocAutoString(std::u16string_view text) {
    return AllocAutoString(text.data(), text.size());
}

// Ends a string made by AllocAutoString; null is ignored.
inline void FreeAutoString(AutoString s) {
    if (s != nullptr) std::free(detail::AutoStringHeader(s));
}

// Number of characters, from the prefix (not by searching for a zero).
inline std::size_t AutoStringLength(const char16_t* s) {
    if (s == nullptr) return 0;
    std::uint32_t byteCount = 0;
    std::memcpy(&byteCount, reinterpret_cast<const char*>(s) - sizeof(std::uint32_t), sizeof byteCount);
    return byteCount / sizeof(char16_t);
}

inline std::u16string_view AutoStringView(const char16_t* s) {
    return s == nullptr ? std::u16string_view() : std::u16string_view(s, AutoStringLength(s));
}

// Sole owner of one automation string; frees it when it goes.
class AutoStringOwner {
public:
    AutoStringOwner() = default;
    explicit AutoStringOwner(AutoString s) : s_(s) {}
    ~AutoStringOwner() { FreeAutoString(s_); }
    AutoStringOwner(AutoStringOwner&& other) noexcept : s_(other.Release()) {}
    AutoStringOwner& operator=(AutoStringOwner&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    AutoStringOwner(const AutoStringOwner&) = delete;
    AutoStringOwner& operator=(const AutoStringOwner&) = delete;

    AutoString Get() const { return s_; }
    std::u16string_view View() const { return AutoStringView(s_); }
    AutoString Release() {
        AutoString s = s_;
        s_ = nullptr;
        return s;
    }
    void Reset(AutoString s = nullptr) {
        FreeAutoString(s_);
        s_ = s;
    }

private:
    AutoString s_ = nullptr;
};

}  // namespace automation
